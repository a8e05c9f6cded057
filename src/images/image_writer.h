#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "system/file_layer.h"
#include "system/program_runner.h"

namespace zem {

/// Where in a disk image a file is to go.
struct ImageTarget {
  /// The image file.
  std::filesystem::path image;
  /// The folder inside the image: names joined by '/' as FatImage::find takes them; "" is the
  /// root.
  std::string folder;
  /// The file's name, written as its upper-case 8.3 form (see keyboardShortName).
  std::string name;
};

/// Writes the bytes as a file into a disk image, replacing a file of that name (found without
/// regard to case), so that the image is either the old one or the whole new one whatever
/// happens. The image is checked first (a damaged one is left alone), then copied to a
/// temporary file beside it, where mcopy writes the file; the copy must then still pass the
/// check (both FAT copies agree, no broken, cross-linked or lost chain) and give back exactly
/// these bytes under the 8.3 name before it replaces the image as replaceFile does (synced,
/// the image's owner and mode kept, links followed), and only while the image is still the
/// version that was read: one that another program replaced or changed meanwhile is left as it
/// is (ImageWriteFault::ChangedMeanwhile). The error of the step that failed (see
/// ImageWriteFault for the image's own); none on success.
std::error_code writeIntoImage(const ImageTarget& target, std::span<const std::uint8_t> bytes,
                               ProgramRunner& runner, const FileLayer& files = FileLayer::system());

}  // namespace zem
