#pragma once

#include <filesystem>
#include <system_error>

#include "images/fat_image.h"
#include "system/file_bytes.h"
#include "text/expected.h"

namespace zem {

/// Whether the file is a disk image: a plain file of at most kLargestImageSize bytes whose
/// first sector is a FAT boot sector that FatImage::parse takes (the name plays no part). Only
/// that sector is read, so that telling the images of a folder apart costs one small read a
/// file, whatever the files hold.
bool isDiskImage(const std::filesystem::path& path);

/// Why an image file could not be opened, as readWholeFile says it.
struct ImageOpenFailure {
  /// CannotOpen when the file cannot be opened or is no image (a damaged boot sector makes an
  /// ordinary file), ReadFailed when reading it failed.
  FileBytes::Status status = FileBytes::Status::CannotOpen;
  /// The system's reason (a missing file, one that may not be read), or ENOTDIR for a file that
  /// is no image.
  std::error_code error;
};

/// The disk image in a file, read whole.
Expected<FatImage, ImageOpenFailure> openDiskImage(const std::filesystem::path& path);

}  // namespace zem
