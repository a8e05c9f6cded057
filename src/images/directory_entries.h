#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "images/long_names.h"

namespace zem {

/// A file or folder as a folder of the image lists it.
struct DirEntry {
  /// "NAME.EXT" (or "NAME"), the disk's bytes, in lower case where the entry's case bits say
  /// so, as Windows and mtools show it.
  std::string shortName;
  /// The VFAT long name in UTF-8; empty when there is none or its pieces are damaged.
  std::string longName;
  /// The attribute byte: read-only, hidden, system, folder, archive.
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
  /// 0 for an empty file.
  std::uint32_t firstCluster = 0;

  bool isFolder() const { return (attributes & fat::entry::kFolder) != 0; }
  /// The long name when there is one, else the short name.
  const std::string& name() const { return longName.empty() ? shortName : longName; }
  /// True when the long or the short name is exactly this.
  bool isNamed(std::string_view exactName) const {
    return longName == exactName || shortName == exactName;
  }
};

/// Turns a folder's 32-byte entries, in disk order, into DirEntry values, leaving out
/// deleted entries, volume labels, "." and "..".
class FolderReader {
 public:
  FolderReader() = default;
  /// A reader for a lookup, which needs nothing after the first entry named exactly so.
  explicit FolderReader(std::string_view exactName) : exactName_(exactName) {}

  /// Reads the whole entries in the bytes (one cluster, or the root folder); false once the
  /// end-of-folder mark (or the exact name looked for) is met, after which nothing counts.
  bool add(std::span<const std::uint8_t> bytes);
  /// The entries read so far.
  std::vector<DirEntry> take() && { return std::move(entries_); }

 private:
  LongNameAssembler longName_;
  std::vector<DirEntry> entries_;
  std::string_view exactName_;
};

}  // namespace zem
