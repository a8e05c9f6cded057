#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zem {

/// One entry of a folder, its name as code page 437 text.
struct FolderEntry {
  std::string name;
  bool folder = false;
  /// Where the entry stands on the file system; empty for one inside a disk image.
  std::filesystem::path path;
};

/// The entries of a folder that match a pattern, and the free space where they are.
struct FolderContents {
  std::vector<FolderEntry> entries;  ///< sorted without regard to case
  std::optional<std::uintmax_t> freeBytes;
  std::error_code error;  ///< why the folder could not be read; no entries then
};

/// The entries matching a typed pattern (an optional folder, then a name with * and ?, code
/// page 437 text); a folder alone lists everything in it. With the error when the folder
/// cannot be read.
FolderContents listMatching(std::string_view pattern);

/// Sorts entries by name without regard to case, as listings show them.
void sortEntries(std::vector<FolderEntry>& entries);

/// The folder a typed pattern searches, as an absolute path in code page 437 text.
std::string searchedFolder(std::string_view pattern);

}  // namespace zem
