#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The byte layouts of a FAT12/FAT16 floppy: boot sector, directory entries and long-name
// pieces. Every number the reader takes from a disk is one of these fields.
namespace zem::fat {

/// A little-endian number in a sector or entry: its 0-based offset and its size in bytes.
struct Field {
  std::size_t offset;
  std::size_t size;
};

/// The 16-bit number at an offset; both bytes must lie inside.
inline std::uint32_t readLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return bytes[offset] | std::uint32_t{bytes[offset + 1]} << 8;
}

/// The number a field of 1, 2 or 4 bytes holds; the field must lie inside the bytes.
inline std::uint32_t readField(std::span<const std::uint8_t> bytes, Field field) {
  switch (field.size) {
    case 1:
      return bytes[field.offset];
    case 2:
      return readLe16(bytes, field.offset);
    default:
      return readLe16(bytes, field.offset) | readLe16(bytes, field.offset + 2) << 16;
  }
}

/// The BIOS parameter block of the boot sector, as DOS 3.31 and later write it.
namespace boot {
/// The fields below lie in the first 512 bytes whatever the sector size.
inline constexpr std::size_t kSize = 512;
inline constexpr Field kBytesPerSector{11, 2};
inline constexpr Field kSectorsPerCluster{13, 1};
inline constexpr Field kReservedSectors{14, 2};
inline constexpr Field kFatCount{16, 1};
inline constexpr Field kRootEntries{17, 2};
/// Zero when the count needs the 32-bit field.
inline constexpr Field kTotalSectors16{19, 2};
inline constexpr Field kMedia{21, 1};
/// Zero on FAT32, which keeps a 32-bit count elsewhere.
inline constexpr Field kSectorsPerFat{22, 2};
/// The drive's geometry: the reader has no use for it, but mtools refuses disks without it.
inline constexpr Field kSectorsPerTrack{24, 2};
inline constexpr Field kHeads{26, 2};
inline constexpr Field kTotalSectors32{32, 4};
}  // namespace boot

/// Cluster numbers and the values a FAT entry holds.
namespace cluster {
inline constexpr std::uint32_t kFirst = 2;
/// FAT12 holds fewer clusters than this, FAT16 fewer than kFat16Limit.
inline constexpr std::uint32_t kFat12Limit = 4085;
inline constexpr std::uint32_t kFat16Limit = 65525;
/// Per FAT type: the bad-cluster mark, the first end-of-chain value and the first reserved
/// value; values at or above `reserved` that are no cluster of the disk are reserved.
struct Marks {
  std::uint32_t reserved;
  std::uint32_t bad;
  std::uint32_t end;
};
inline constexpr Marks kFat12Marks{0xFF0, 0xFF7, 0xFF8};
inline constexpr Marks kFat16Marks{0xFFF0, 0xFFF7, 0xFFF8};
}  // namespace cluster

/// A 32-byte directory entry of a short (8.3) name.
namespace entry {
inline constexpr std::size_t kSize = 32;
inline constexpr Field kName{0, 8};
inline constexpr Field kExtension{8, 3};
/// Name and extension together, as the long-name checksum reads them.
inline constexpr std::size_t kShortNameSize = 11;
inline constexpr Field kAttributes{11, 1};
/// Windows NT's case bits: the name or extension was typed in lower case.
inline constexpr Field kCaseBits{12, 1};
inline constexpr Field kFirstCluster{26, 2};
inline constexpr Field kFileSize{28, 4};

/// First name byte: no entries follow.
inline constexpr std::uint8_t kEndOfFolder = 0x00;
inline constexpr std::uint8_t kDeleted = 0xE5;
/// First name byte standing for 0xE5, which would read as deleted.
inline constexpr std::uint8_t kEscapedE5 = 0x05;

inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kFolder = 0x10;
/// A long-name piece has exactly these four attribute bits of the low six set.
inline constexpr std::uint8_t kLongNamePiece = kReadOnly | kHidden | kSystem | kVolumeLabel;
inline constexpr std::uint8_t kAttributeMask = 0x3F;

inline constexpr std::uint8_t kLowerCaseName = 0x08;
inline constexpr std::uint8_t kLowerCaseExtension = 0x10;
}  // namespace entry

/// A VFAT long-name piece: 13 UTF-16 units of the name in one directory entry.
namespace long_name {
/// The piece's place in the name, counted from 1; the last piece also carries kLastPiece.
inline constexpr Field kOrder{0, 1};
inline constexpr Field kType{12, 1};
inline constexpr Field kChecksum{13, 1};
/// Where the 13 units lie: 5, 6 and 2 of them, two bytes each.
inline constexpr std::array<Field, 3> kUnitRuns{{{1, 10}, {14, 12}, {28, 4}}};
inline constexpr std::size_t kUnitsPerPiece = 13;
inline constexpr std::uint8_t kLastPiece = 0x40;
/// 255 characters and their terminator fill 20 pieces.
inline constexpr std::size_t kMostPieces = 20;
}  // namespace long_name

}  // namespace zem::fat
