/*
 * Checks which boot sectors are accepted as FAT12 or FAT16 and what geometry is worked out from
 * them. Most tests build a good floppy image, overwrite a few fields or shorten it, and read it
 * again, so the edit alone explains the result. Other tests build disks at the limits of the FAT
 * types and read a file that fills one through FatImage. Each check that a geometry was found
 * comes before its values are used.
 */
#include "images/boot_sector.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "testing/fat_image_builder.h"

namespace zem {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace boot = fat::boot;

Bytes floppy1440K() {
  return fixtures::buildFloppy(fixtures::kFloppy1440K, {});
}

TEST(BootSector, GivesTheGeometryOfDosFloppies) {
  struct Case {
    fixtures::FloppyLayout layout;
    std::uint32_t clusterCount;
    std::size_t rootOffset;
    std::size_t dataOffset;
  };
  // Worked out by hand: reserved sector, FATs, root folder, then the clusters.
  const Case cases[] = {
      {fixtures::kFloppy720K, (1440 - 14) / 2, std::size_t{512} * 7, std::size_t{512} * 14},
      {fixtures::kFloppy1440K, 2880 - 33, std::size_t{512} * 19, std::size_t{512} * 33},
  };
  for (const Case& c : cases) {
    const Bytes image = fixtures::buildFloppy(c.layout, {});
    const auto geometry = readBootSector(image);
    ASSERT_TRUE(geometry) << describe(geometry.error());
    EXPECT_EQ(geometry->type, FatType::Fat12);
    EXPECT_EQ(geometry->clusterCount, c.clusterCount);
    EXPECT_EQ(geometry->rootOffset(), c.rootOffset);
    EXPECT_EQ(geometry->dataOffset(), c.dataOffset);
    EXPECT_EQ(geometry->diskBytes(), image.size());
  }
}

// One boot sector field and the value written over it.
struct Edit {
  fat::Field field;
  std::uint32_t value;
};

// A way to spoil the good floppy: the edits are made together, and the reader must name the
// expected reason.
struct Refusal {
  const char* name;
  std::vector<Edit> edits;
  ImageRefusal expected;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class RefusedBootSector : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedBootSector, IsNotAnImage) {
  // A fresh image for each case, so that no edit carries over to the next.
  Bytes image = floppy1440K();
  for (const Edit& edit : GetParam().edits) fixtures::writeField(image, edit.field, edit.value);
  const auto geometry = readBootSector(image);
  ASSERT_FALSE(geometry);
  EXPECT_EQ(geometry.error(), GetParam().expected);
  // The whole-image parser must refuse what the boot sector reader refuses.
  EXPECT_FALSE(FatImage::parse(image));
}

// The values sit at or just past a limit. 4096 * 32 is a cluster of 128K. The root ends at sector
// 33, so a total of 33 leaves no room for a file. One FAT sector holds 341 entries of 12 bits, too
// few for over 2800 clusters. In Fat32Count, 70000 - (1 + 2 * 300 + 14) leaves 69385 clusters; the
// FAT of 300 sectors could hold them, so the count itself is what is refused. With all fields zero
// the sector size is the reason given.
const Refusal kRefusals[] = {
    {"NoSectorSize", {{boot::kBytesPerSector, 0}}, ImageRefusal::SectorSize},
    {"Sectors256", {{boot::kBytesPerSector, 256}}, ImageRefusal::SectorSize},
    {"Sectors768", {{boot::kBytesPerSector, 768}}, ImageRefusal::SectorSize},
    {"Sectors8192", {{boot::kBytesPerSector, 8192}}, ImageRefusal::SectorSize},
    {"NoSectorsPerCluster", {{boot::kSectorsPerCluster, 0}}, ImageRefusal::ClusterSize},
    {"ThreeSectorsPerCluster", {{boot::kSectorsPerCluster, 3}}, ImageRefusal::ClusterSize},
    {"Clusters128K",
     {{boot::kBytesPerSector, 4096}, {boot::kSectorsPerCluster, 32}},
     ImageRefusal::ClusterSize},
    {"NoReservedSectors", {{boot::kReservedSectors, 0}}, ImageRefusal::NoReservedSectors},
    {"NoFats", {{boot::kFatCount, 0}}, ImageRefusal::FatCount},
    {"ThreeFats", {{boot::kFatCount, 3}}, ImageRefusal::FatCount},
    {"NoRootEntries", {{boot::kRootEntries, 0}}, ImageRefusal::NoRootEntries},
    {"MediaZero", {{boot::kMedia, 0x00}}, ImageRefusal::Media},
    {"MediaF1", {{boot::kMedia, 0xF1}}, ImageRefusal::Media},
    {"MediaF7", {{boot::kMedia, 0xF7}}, ImageRefusal::Media},
    {"Fat32StyleNoFatSize", {{boot::kSectorsPerFat, 0}}, ImageRefusal::FatSize},
    {"FatTooSmall", {{boot::kSectorsPerFat, 1}}, ImageRefusal::FatSize},
    {"NoTotalSectors", {{boot::kTotalSectors16, 0}}, ImageRefusal::TotalSectors},
    {"FewerSectorsThanTheRoot", {{boot::kTotalSectors16, 20}}, ImageRefusal::TotalSectors},
    {"NoSectorForAFile", {{boot::kTotalSectors16, 33}}, ImageRefusal::TotalSectors},
    {"Fat32Count",
     {{boot::kTotalSectors16, 0}, {boot::kTotalSectors32, 70000}, {boot::kSectorsPerFat, 300}},
     ImageRefusal::TooManyClusters},
    {"HugeTotal",
     {{boot::kTotalSectors16, 0}, {boot::kTotalSectors32, 0xFFFFFFFF}},
     ImageRefusal::TooManyClusters},
    {"ZeroedBootSector",
     {{{0, 4}, 0},
      {{4, 4}, 0},
      {{8, 4}, 0},
      {{12, 4}, 0},
      {{16, 4}, 0},
      {{20, 4}, 0},
      {{24, 4}, 0},
      {{28, 4}, 0},
      {{32, 4}, 0}},
     ImageRefusal::SectorSize},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Fields, RefusedBootSector, testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BootSector, AcceptsEveryPlausibleVariant) {
  // Each list is applied to its own fresh floppy. With one FAT the root starts at sector 10
  // instead of 19, and the nine freed sectors become clusters.
  const std::vector<std::vector<Edit>> variants = {
      {{boot::kMedia, 0xF0}},
      {{boot::kMedia, 0xF8}},
      {{boot::kMedia, 0xFF}},
      // The count in the 32-bit field, as some formatters write it.
      {{boot::kTotalSectors16, 0}, {boot::kTotalSectors32, 2880}},
      // Without the second FAT the root moves up; the first FAT is what is read.
      {{boot::kFatCount, 1}},
      // No signature or jump: keyboards format disks without them.
      {{{0, 3}, 0}, {{510, 2}, 0}},
  };
  for (const auto& edits : variants) {
    Bytes image = floppy1440K();
    for (const Edit& edit : edits) fixtures::writeField(image, edit.field, edit.value);
    const auto geometry = readBootSector(image);
    EXPECT_TRUE(geometry) << describe(geometry.error());
  }
}

TEST(BootSector, TellsFat12FromFat16ByTheClusterCount) {
  // One sector per cluster, one FAT, one root sector: 3 sectors before cluster 2. The FAT
  // size is the least that holds every cluster's entry.
  struct Case {
    std::uint32_t clusters;
    std::uint16_t sectorsPerFat;
    FatType type;
  };
  // Two entries more than the clusters are needed. FAT12 takes 4086 * 1.5 = 6129 bytes, or 12
  // sectors; FAT16 takes 4087 * 2 = 8174 bytes, or 16 sectors, and 65526 * 2 = 131052 bytes, or
  // 256 sectors.
  const Case cases[] = {
      {4084, 12, FatType::Fat12},
      {4085, 16, FatType::Fat16},
      {65524, 256, FatType::Fat16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clusters);
    // The total is one reserved sector, one root sector (16 entries of 32 bytes), the FAT and one
    // sector for each cluster.
    const fixtures::FloppyLayout layout{
        512, 1, 1, 1, 16, 2 + c.sectorsPerFat + c.clusters, c.sectorsPerFat, 0xF8};
    const auto geometry = readBootSector(fixtures::buildFloppy(layout, {}));
    ASSERT_TRUE(geometry) << describe(geometry.error());
    EXPECT_EQ(geometry->clusterCount, c.clusters);
    EXPECT_EQ(geometry->type, c.type);
  }
}

// On a full FAT12 disk the highest cluster numbers (0xFF0 to 0xFF5) share their values with
// FAT12's reserved marks; as links they are clusters.
TEST(BootSector, Fat12ChainsReachTheHighestClusters) {
  // Clusters count from 2, so 4084 of them end at 4085, which is 0xFF5.
  const fixtures::FloppyLayout layout{512, 1, 1, 1, 16, 2 + 12 + 4084, 12, 0xF8};
  Bytes contents(std::size_t{4084} * 512);
  // The bytes of a cluster hold its place in the file modulo 256, so a link to a neighbouring
  // cluster would show in the comparison.
  for (std::size_t i = 0; i < contents.size(); ++i)
    contents[i] = static_cast<std::uint8_t>(i / 512);
  const std::vector<fixtures::FloppyEntry> entries = {{"", "FULL.BIN", u"", contents}};
  const auto image = FatImage::parse(fixtures::buildFloppy(layout, entries));
  ASSERT_TRUE(image);
  const auto read = image->read("FULL.BIN");
  ASSERT_TRUE(read) << describe(read.error());
  EXPECT_EQ(*read, contents);
  // No free space proves that the file took the highest clusters too.
  EXPECT_EQ(image->freeBytes(), 0u);
}

TEST(BootSector, RefusesBytesThatEndBeforeTheFirstCluster) {
  const Bytes whole = floppy1440K();
  const auto geometry = readBootSector(whole);
  ASSERT_TRUE(geometry);
  // Each limit is met from both sides: one byte less than a boot sector is too short, a whole one
  // is read but found cut off, and so is an image one byte short of the first cluster.
  const std::pair<std::size_t, ImageRefusal> cuts[] = {
      {0, ImageRefusal::TooShort},
      {boot::kSize - 1, ImageRefusal::TooShort},
      {boot::kSize, ImageRefusal::Truncated},
      {geometry->dataOffset() - 1, ImageRefusal::Truncated},
  };
  for (const auto& [size, refusal] : cuts) {
    SCOPED_TRACE(size);
    const auto cut = readBootSector(std::span(whole).first(size));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), refusal);
  }
  // Ending exactly at the first cluster is enough: the root folder can be read, and the lost
  // clusters are reported as truncation, not as a refusal.
  const auto rootOnly = FatImage::parse(
      Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(geometry->dataOffset())));
  ASSERT_TRUE(rootOnly);
  EXPECT_TRUE(rootOnly->truncated());
  EXPECT_TRUE(rootOnly->root().empty());
}

}  // namespace
}  // namespace zem
