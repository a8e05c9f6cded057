/*
 * Reads the FAT geometry from a boot sector and refuses an image whose fields contradict each
 * other. Fields are checked one by one before anything is calculated from them; the cluster count
 * then decides between FAT12 and FAT16.
 */
#include "images/boot_sector.h"

#include <bit>

#include "images/fat_layout.h"

namespace zem {
namespace {

constexpr std::uint32_t kSmallestSector = 512;
constexpr std::uint32_t kLargestSector = 4096;
constexpr std::size_t kLargestCluster = std::size_t{64} * 1024;
constexpr std::uint8_t kOnlyLowMedia = 0xF0;
constexpr std::uint8_t kLowestMedia = 0xF8;
constexpr std::size_t kFat12BitsPerEntry = 12;
constexpr std::size_t kFat16BitsPerEntry = 16;

bool plausibleMedia(std::uint32_t media) {
  return media == kOnlyLowMedia || media >= kLowestMedia;
}

// Entries the FAT has room for; clusters 0 and 1 take the first two.
std::size_t fatEntries(const FatGeometry& geometry) {
  const std::size_t bits =
      geometry.type == FatType::Fat12 ? kFat12BitsPerEntry : kFat16BitsPerEntry;
  return geometry.fatBytes() * 8 / bits;
}

}  // namespace

std::size_t FatGeometry::rootBytes() const {
  return std::size_t{rootEntries} * fat::entry::kSize;
}

std::size_t FatGeometry::dataOffset() const {
  // Rounds up to whole sectors: 640 bytes of entries take two 512-byte sectors.
  const std::size_t rootSectors = (rootBytes() + bytesPerSector - 1) / bytesPerSector;
  return rootOffset() + rootSectors * bytesPerSector;
}

Expected<FatGeometry, ImageRefusal> readBootSector(std::span<const std::uint8_t> image) {
  return readBootSector(image, image.size());
}

// firstBytes may be just the start of the image; imageSize is the length of the whole and serves
// the size checks.
Expected<FatGeometry, ImageRefusal> readBootSector(std::span<const std::uint8_t> firstBytes,
                                                   std::uint64_t imageSize) {
  using namespace fat::boot;
  if (firstBytes.size() < kSize || imageSize < kSize) return ImageRefusal::TooShort;
  FatGeometry g;
  g.bytesPerSector = fat::readField(firstBytes, kBytesPerSector);
  g.sectorsPerCluster = fat::readField(firstBytes, kSectorsPerCluster);
  g.reservedSectors = fat::readField(firstBytes, kReservedSectors);
  g.fatCount = fat::readField(firstBytes, kFatCount);
  g.rootEntries = fat::readField(firstBytes, kRootEntries);
  g.media = static_cast<std::uint8_t>(fat::readField(firstBytes, kMedia));
  g.sectorsPerFat = fat::readField(firstBytes, kSectorsPerFat);
  g.totalSectors = fat::readField(firstBytes, kTotalSectors16);
  // A zero 16-bit total means that the count is in the 32-bit field.
  if (g.totalSectors == 0) g.totalSectors = fat::readField(firstBytes, kTotalSectors32);

  // Zero has no single bit set, so this also keeps the divisions by bytesPerSector below from
  // dividing by zero.
  if (!std::has_single_bit(g.bytesPerSector) || g.bytesPerSector < kSmallestSector ||
      g.bytesPerSector > kLargestSector) {
    return ImageRefusal::SectorSize;
  }
  if (!std::has_single_bit(g.sectorsPerCluster) || g.clusterBytes() > kLargestCluster) {
    return ImageRefusal::ClusterSize;
  }
  if (g.reservedSectors == 0) return ImageRefusal::NoReservedSectors;
  if (g.fatCount != 1 && g.fatCount != 2) return ImageRefusal::FatCount;
  if (g.rootEntries == 0) return ImageRefusal::NoRootEntries;
  if (!plausibleMedia(g.media)) return ImageRefusal::Media;
  if (g.sectorsPerFat == 0) return ImageRefusal::FatSize;

  const std::size_t dataSector = g.dataOffset() / g.bytesPerSector;
  // Must come before the subtraction, which is unsigned and would wrap round.
  if (g.totalSectors <= dataSector) return ImageRefusal::TotalSectors;
  // A partial cluster at the end is dropped: 2880 sectors with data from sector 33 and one sector
  // per cluster give 2847 clusters.
  g.clusterCount = static_cast<std::uint32_t>((g.totalSectors - dataSector) / g.sectorsPerCluster);
  if (g.clusterCount == 0) return ImageRefusal::TotalSectors;
  if (g.clusterCount >= fat::cluster::kFat16Limit) return ImageRefusal::TooManyClusters;
  g.type = g.clusterCount < fat::cluster::kFat12Limit ? FatType::Fat12 : FatType::Fat16;
  // Needs g.type, which sets the entry width. Nine 512-byte sectors hold 4608 * 8 / 12 = 3072
  // FAT12 entries, enough for last cluster 2848, which needs 2849.
  if (fatEntries(g) < std::size_t{g.lastCluster()} + 1) return ImageRefusal::FatSize;
  // Only the part before the data area must be present; an image cut short within its clusters
  // still passes.
  if (imageSize < g.dataOffset()) return ImageRefusal::Truncated;
  return g;
}

}  // namespace zem
