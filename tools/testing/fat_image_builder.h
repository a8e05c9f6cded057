#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "images/boot_sector.h"
#include "images/fat_layout.h"

// FAT floppy images made from the byte layouts alone, for fuzz seeds and benchmarks, which
// cannot count on mkfs.fat being installed, and for tests that need an entry the DOS tools
// would never write.
namespace zem::fixtures {

/// The boot sector fields the builder writes.
struct FloppyLayout {
  std::uint16_t bytesPerSector;
  std::uint8_t sectorsPerCluster;
  std::uint16_t reservedSectors;
  std::uint8_t fatCount;
  std::uint16_t rootEntries;
  std::uint32_t totalSectors;
  std::uint16_t sectorsPerFat;
  std::uint8_t media;
  std::uint16_t sectorsPerTrack = 18;
  std::uint16_t heads = 2;
};

/// A 720 KB and a 1.44 MB floppy as DOS formats them.
inline constexpr FloppyLayout kFloppy720K{512, 2, 1, 2, 112, 1440, 3, 0xF9, 9};
inline constexpr FloppyLayout kFloppy1440K{512, 1, 1, 2, 224, 2880, 9, 0xF0, 18};

/// A file or folder for the builder to put on a floppy.
struct FloppyEntry {
  /// "" for the root, else the short name of a folder entry earlier in the list.
  std::string folder;
  /// "NAME.EXT" in capitals.
  std::string shortName;
  /// Empty for none.
  std::u16string longName;
  std::vector<std::uint8_t> contents;
  bool isFolder = false;
};

/// A 32-byte directory entry of a short name ("NAME.EXT").
using EntryBytes = std::array<std::uint8_t, fat::entry::kSize>;

/// Stores a number in a little-endian field.
void writeField(std::span<std::uint8_t> bytes, fat::Field field, std::uint32_t value);

/// A short-name entry.
EntryBytes shortEntry(std::string_view shortName, std::uint8_t attributes,
                      std::uint32_t firstCluster, std::uint32_t size);

/// The long-name pieces of a name for a short entry, in disk order (the last piece first).
std::vector<EntryBytes> longNameEntries(std::u16string_view name, const EntryBytes& shortEntry);

/// Sets a cluster's entry in one FAT copy.
void setFatEntry(std::span<std::uint8_t> image, const FatGeometry& geometry, std::uint32_t cluster,
                 std::uint32_t value, std::uint32_t copy);
/// Sets a cluster's entry in every FAT copy.
void setFatEntry(std::span<std::uint8_t> image, const FatGeometry& geometry, std::uint32_t cluster,
                 std::uint32_t value);

/// A formatted floppy holding the entries, each in one run of clusters from cluster 2 in the
/// order given (folders first). Throws std::length_error when they do not fit and
/// std::invalid_argument when the layout is not one the reader takes.
std::vector<std::uint8_t> buildFloppy(const FloppyLayout& layout,
                                      std::span<const FloppyEntry> entries);

}  // namespace zem::fixtures
