#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library/voice_file_format.h"

namespace zem {

/// A voice, song or all file on an image, told by its contents.
struct KeyboardFile {
  /// The path inside the image ("SUB/LEAD.A1V").
  std::string path;
  FileKind kind = FileKind::Unknown;
  /// 128 a voice set; 0 when the file's voices cannot be read.
  int voices = 0;
};

/// What the whole check of an image file finds, and what `img list` shows of it.
struct ImageReport {
  /// False when the file could not be read at all (missing, unreadable): the one problem says
  /// why. A file read but no image is opened, with that as its problem.
  bool opened = true;
  /// The file's size in bytes.
  std::uint64_t size = 0;
  /// The volume label in UTF-8 (code page 437 shown), without blanks at its end; "" for none.
  std::string label;
  std::vector<KeyboardFile> files;
  std::uint64_t freeBytes = 0;
  /// One line a problem ("LEAD.A1V: cross-linked at cluster 40"); none for a clean image.
  std::vector<std::string> problems;
};

/// The whole check of an image: its boot sector, both FATs equal, every chain ending inside the
/// disk, no cross-linked or lost clusters, sane directory entries, and each voice, song and all
/// file read as the librarian reads it. Read only. A file that cannot be read, or is no image,
/// has that as its one problem.
ImageReport examineImage(const std::filesystem::path& image);

/// "720K", "1.44M", or the byte count.
std::string imageSizeText(std::uint64_t size);

}  // namespace zem
