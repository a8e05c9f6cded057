#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "images/image_faults.h"
#include "text/expected.h"

namespace zem {

/// FAT12 for fewer than 4085 clusters, FAT16 for fewer than 65525, as DOS decides.
enum class FatType { Fat12, Fat16 };

/// What the boot sector says of the disk, and where its parts lie in the image's bytes.
struct FatGeometry {
  std::uint32_t bytesPerSector = 0;
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t reservedSectors = 0;
  std::uint32_t fatCount = 0;
  std::uint32_t sectorsPerFat = 0;
  std::uint32_t rootEntries = 0;
  std::uint32_t totalSectors = 0;
  std::uint8_t media = 0;
  FatType type = FatType::Fat12;
  /// Clusters of the data area: numbered 2 to lastCluster().
  std::uint32_t clusterCount = 0;

  std::uint32_t lastCluster() const { return clusterCount + 1; }
  std::size_t clusterBytes() const { return std::size_t{sectorsPerCluster} * bytesPerSector; }
  /// Where FAT copy 0 or 1 starts.
  std::size_t fatOffset(std::uint32_t copy) const {
    return (std::size_t{reservedSectors} + std::size_t{copy} * sectorsPerFat) * bytesPerSector;
  }
  std::size_t fatBytes() const { return std::size_t{sectorsPerFat} * bytesPerSector; }
  std::size_t rootOffset() const { return fatOffset(fatCount); }
  std::size_t rootBytes() const;
  /// Where cluster 2 starts: the root folder rounded up to whole sectors.
  std::size_t dataOffset() const;
  /// The size the boot sector gives the whole disk.
  std::size_t diskBytes() const { return std::size_t{totalSectors} * bytesPerSector; }
};

/// The geometry of the image whose bytes these are, or the first rule its boot sector
/// breaks. The disk's signature (0x55AA) and jump are not required: some keyboards format
/// floppies without them. Bytes that end after the root folder but before the disk does are
/// accepted (see FatImage::truncated).
Expected<FatGeometry, ImageRefusal> readBootSector(std::span<const std::uint8_t> image);

/// The same rules for an image of imageSize bytes of which only the first ones are at hand
/// (at least its first 512), so that a file can be told to be an image without reading it.
Expected<FatGeometry, ImageRefusal> readBootSector(std::span<const std::uint8_t> firstBytes,
                                                   std::uint64_t imageSize);

}  // namespace zem
