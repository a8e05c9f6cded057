/*
 * Has the DOS tools make and fill disks of several geometries, then reads them back through
 * FatImage and compares names, order, contents and free space with what the tools report. The
 * ToolMadeDisk tests run once per row of kDisks, while the SampleDisk tests each get a filled
 * 1440K disk for the rules of listing and lookup. The last two tests make their own images, for
 * the depth limit of the walk and for names that differ just in case.
 */
#include "images/fat_image.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "images/image_check.h"
#include "support/image_samples.h"
#include "support/image_tools.h"
#include "support/walk_record.h"
#include "testing/fat_image_builder.h"

namespace zem {
namespace {

using test::ToolImage;

// The size and options an image is made with, then the type, sector size and number of FATs that
// parsing has to report for it.
struct Disk {
  const char* name;
  std::uint32_t kilobytes;
  std::vector<std::string> mkfsOptions;
  FatType type;
  std::uint32_t bytesPerSector;
  std::uint32_t fatCount;
};

void PrintTo(const Disk& disk, std::ostream* out) {
  *out << disk.name;
}

// Sectors1024 and OneFat each change one thing about the 1440K disk, so a failure there alone
// points at the sector size or the FAT count.
const Disk kDisks[] = {
    {"Floppy360K", 360, {}, FatType::Fat12, 512, 2},
    {"Floppy720K", 720, {"-f", "2"}, FatType::Fat12, 512, 2},
    {"Floppy1440K", 1440, {}, FatType::Fat12, 512, 2},
    {"Floppy2880K", 2880, {}, FatType::Fat12, 512, 2},
    {"Sectors1024", 1440, {"-S", "1024"}, FatType::Fat12, 1024, 2},
    {"OneFat", 1440, {"-f", "1"}, FatType::Fat12, 512, 1},
    {"Fat16Of16M", 16384, {"-F", "16"}, FatType::Fat16, 512, 2},
};

// The clusters of a file's chain, in order.
std::vector<std::uint32_t> chainOf(const FatImage& image, const DirEntry& file) {
  // A fault fails the test without stopping it, and the clusters met so far are returned.
  std::vector<std::uint32_t> chain;
  ChainMarks marks(image.geometry());
  const auto fault = image.volume().follow(file.firstCluster, marks, [&](std::uint32_t c, auto) {
    chain.push_back(c);
    return ChainStep::Continue;
  });
  EXPECT_FALSE(fault);
  return chain;
}

class ToolMadeDisk : public testing::TestWithParam<Disk> {};

TEST_P(ToolMadeDisk, ReadsWhatMtoolsWrote) {
  const Disk& disk = GetParam();
  ToolImage tool(disk.kilobytes, disk.mkfsOptions);
  const std::vector<test::SampleFile> samples = test::fillWithSamples(tool);
  const auto image = FatImage::parse(tool.bytes());
  ASSERT_TRUE(image) << describe(image.error());
  EXPECT_EQ(image->geometry().type, disk.type);
  EXPECT_EQ(image->geometry().bytesPerSector, disk.bytesPerSector);
  EXPECT_EQ(image->geometry().fatCount, disk.fatCount);
  EXPECT_FALSE(image->truncated());

  // What we put there, under the names we gave.
  for (const test::SampleFile& sample : samples) {
    // This loop reads by path and the one over the walk by entry, so both ways are compared with
    // known contents.
    const auto contents = image->read(sample.path);
    ASSERT_TRUE(contents) << sample.path << ": " << describe(contents.error());
    EXPECT_EQ(*contents, sample.contents) << sample.path;
  }
  // The same names in the same order as mdir, and the same bytes as mcopy.
  test::WalkRecord walk;
  image->walk(walk);
  EXPECT_TRUE(walk.unreadableFolders.empty());
  EXPECT_EQ(walk.filePaths(), tool.filePaths());
  // Folders come depth first: SUB/INNER stands before Many Voices, which lies beside SUB.
  EXPECT_EQ(walk.folders, (std::vector<std::string>{"SUB", "SUB/INNER", "Many Voices"}));
  for (const auto& [path, entry] : walk.files) {
    const auto contents = image->read(entry);
    ASSERT_TRUE(contents) << path << ": " << describe(contents.error());
    EXPECT_EQ(contents->size(), entry.size) << path;
    EXPECT_EQ(*contents, tool.copyOut(path)) << path;
  }
  EXPECT_EQ(image->freeBytes(), tool.bytesFree());
  const auto fault = checkImage(*image);
  EXPECT_FALSE(fault) << describe(*fault);
}

// Guards the samples rather than the reader: were this file contiguous, a reader that ignored the
// FAT and took clusters in a row could go unnoticed.
TEST_P(ToolMadeDisk, FileWrittenIntoAGapHasAJumpingChain) {
  const Disk& disk = GetParam();
  ToolImage tool(disk.kilobytes, disk.mkfsOptions);
  test::fillWithSamples(tool);
  const auto image = FatImage::parse(tool.bytes());
  ASSERT_TRUE(image);
  const auto split = image->find(test::kFragmentedSample);
  ASSERT_TRUE(split);
  const std::vector<std::uint32_t> chain = chainOf(*image, *split);
  ASSERT_GT(chain.size(), 2u);
  bool jumps = false;
  // A chain such as 5, 6, 7 has no jump; in 5, 6, 9 the 9 is not 6 + 1 and sets the flag.
  for (std::size_t i = 1; i < chain.size(); ++i) jumps = jumps || chain[i] != chain[i - 1] + 1;
  EXPECT_TRUE(jumps) << "the sample meant to be fragmented is contiguous on this disk";
}

INSTANTIATE_TEST_SUITE_P(Geometries, ToolMadeDisk, testing::ValuesIn(kDisks),
                         [](const auto& test) { return std::string(test.param.name); });

// One disk with the samples for the naming rules.
class SampleDisk : public testing::Test {
 protected:
  // Runs before each test, so a test may use up image_. A failed ASSERT here keeps the test body
  // from running.
  void SetUp() override {
    tool_.emplace(1440);
    test::fillWithSamples(*tool_);
    auto parsed = FatImage::parse(tool_->bytes());
    ASSERT_TRUE(parsed);
    image_.emplace(*std::move(parsed));
  }
  std::optional<ToolImage> tool_;
  std::optional<FatImage> image_;
};

TEST_F(SampleDisk, ListsTheRootWithShortAndLongNames) {
  const ImageListing root = image_->root();
  struct Expected {
    std::string shortName;
    std::string longName;
    bool folder;
    std::uint32_t size;
  };
  // The rows are in directory order. An empty longName means that the entry has a short name
  // alone.
  const std::vector<Expected> expected = {
      {"SUB", "", true, 0},
      {"MANYVO~1", "Many Voices", true, 0},
      {"LEAD.A1V", "", false, 36864},
      {"ALONGV~1.A1V", "A long voice name.a1v", false, 53248},
      // mtools keeps a lower-case 8.3 name in the case bits, without a long name.
      {"readme.txt", "", false, 300},
      {"EMPTY.A1V", "", false, 0},
      {"FRAG1.BIN", "", false, 8192},
      {"SPLIT.BIN", "", false, 3 * 8192},
      {"FRAG2.BIN", "", false, 8192},
  };
  ASSERT_EQ(root.size(), expected.size());
  for (std::size_t i = 0; i < root.size(); ++i) {
    SCOPED_TRACE(expected[i].shortName);
    EXPECT_EQ(root[i].shortName, expected[i].shortName);
    EXPECT_EQ(root[i].longName, expected[i].longName);
    EXPECT_EQ(root[i].isFolder(), expected[i].folder);
    EXPECT_EQ(root[i].size, expected[i].size);
  }
  const auto empty = image_->find("EMPTY.A1V");
  ASSERT_TRUE(empty);
  // An empty file has no chain and starts at 0. Reading it has to give no bytes rather than
  // BadStart, the answer to a start of 0 with a size above zero.
  EXPECT_EQ(empty->firstCluster, 0u);
  const auto contents = image_->read(*empty);
  ASSERT_TRUE(contents);
  EXPECT_TRUE(contents->empty());
}

TEST_F(SampleDisk, ListsSubFoldersWithoutDotEntries) {
  const auto sub = image_->list("sub");
  ASSERT_TRUE(sub);
  // A stored folder also begins with entries for itself and its parent; a count of two shows that
  // they were left out.
  ASSERT_EQ(sub->size(), 2u);
  EXPECT_EQ((*sub)[0].shortName, "INNER");
  EXPECT_TRUE((*sub)[0].isFolder());
  EXPECT_EQ((*sub)[1].longName, "Strings and Pads.A1V");
  EXPECT_FALSE((*sub)[1].isFolder());
  // Twenty long names need more entries than one cluster holds.
  const auto many = image_->list("Many Voices");
  ASSERT_TRUE(many);
  // A name like "Voice number 19.a1v" has 19 characters and a long-name entry holds 13, so a file
  // takes two of those and a short entry. Twenty files of 3 entries, 32 bytes each, make 1920
  // bytes, so the listing has to follow the folder's chain past its first cluster.
  EXPECT_GT(many->size() * 3 * fat::entry::kSize, image_->geometry().clusterBytes());
  ASSERT_EQ(many->size(), 20u);
  EXPECT_EQ((*many)[19].longName, "Voice number 19.a1v");
}

struct Lookup {
  const char* path;
  std::optional<const char*> shortName;  // of the entry found; nothing for the fault
  ReadFault fault;
};

TEST_F(SampleDisk, FindsPathsWithoutRegardToCase) {
  // Extra slashes at the start, middle or end are skipped. A file used as a folder answers
  // NotAFolder, and the root answers NotFound, although list accepts "/".
  const Lookup lookups[] = {
      {"LEAD.A1V", "LEAD.A1V", {}},
      {"lead.a1v", "LEAD.A1V", {}},
      {"README.TXT", "readme.txt", {}},
      {"a LONG voice NAME.A1V", "ALONGV~1.A1V", {}},
      {"alongv~1.a1v", "ALONGV~1.A1V", {}},
      {"sub/strings AND pads.a1v", "STRING~1.A1V", {}},
      {"/SUB//INNER/song1.a1s/", "SONG1.A1S", {}},
      {"many voices", "MANYVO~1", {}},
      {"SUB/NOPE.A1V", {}, ReadFault::NotFound},
      {"NOPE/LEAD.A1V", {}, ReadFault::NotFound},
      {"LEAD.A1V/X", {}, ReadFault::NotAFolder},
      {"LEAD.A1", {}, ReadFault::NotFound},
      {"", {}, ReadFault::NotFound},
      {"/", {}, ReadFault::NotFound},
  };
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(lookup.path);
    const auto found = image_->find(lookup.path);
    if (lookup.shortName) {
      ASSERT_TRUE(found) << describe(found.error());
      EXPECT_EQ(found->shortName, *lookup.shortName);
    } else {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error(), lookup.fault);
    }
  }
}

TEST_F(SampleDisk, RefusesToReadFoldersOrListFiles) {
  EXPECT_EQ(image_->read("SUB").error(), ReadFault::NotAFile);
  EXPECT_EQ(image_->list("LEAD.A1V").error(), ReadFault::NotAFolder);
  EXPECT_EQ(image_->read("SUB/INNER/NOPE").error(), ReadFault::NotFound);
  const auto root = image_->list("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->size(), image_->root().size());
}

TEST_F(SampleDisk, GivesItsBytesBack) {
  const std::vector<std::uint8_t> original = tool_->bytes();
  // takeBytes is called on an rvalue, so image_ must not be used afterwards.
  EXPECT_EQ(std::move(*image_).takeBytes(), original);
}

TEST(DeepFolders, TheWalkStopsBelowTheDeepestFolderItEnters) {
  ToolImage tool(720);
  std::vector<std::string> folders;
  std::string path;
  // Makes D, D/D and so on, one level deeper than the walk goes. folders[i] lies at depth i + 1,
  // so the deepest folder still entered has the index kMaxFolderDepth - 1.
  for (int depth = 1; depth <= FatImage::kMaxFolderDepth + 1; ++depth) {
    path += (depth > 1 ? "/" : "") + std::string("D");
    folders.push_back(path);
  }
  tool.makeFolders(folders);
  const std::string deepest = folders[FatImage::kMaxFolderDepth - 1];
  const std::string beyond = folders.back();
  tool.copyIn(deepest + "/IN.A1V", std::vector<std::uint8_t>{1});
  tool.copyIn(beyond + "/OUT.A1V", std::vector<std::uint8_t>{2});
  const auto image = FatImage::parse(tool.bytes());
  ASSERT_TRUE(image);
  test::WalkRecord walk;
  image->walk(walk);
  EXPECT_EQ(walk.filePaths(), std::vector<std::string>{deepest + "/IN.A1V"});
  // The folder that was not entered is reported, so a caller can tell a walk that was cut off from
  // a complete one.
  EXPECT_EQ(walk.unreadableFolders,
            (std::vector<std::pair<std::string, ReadFault>>{{beyond, ReadFault::TooDeep}}));
  const auto fault = checkImage(*image);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->problem, CheckProblem::Unreadable);
  EXPECT_EQ(fault->reason, ReadFault::TooDeep);
  // A path names a file at any depth.
  const auto out = image->read(beyond + "/OUT.A1V");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, std::vector<std::uint8_t>{2});
}

// Names that differ only in case cannot both be made by the DOS tools; the builder makes them.
TEST(NameMatching, ExactCaseWinsThenTheFirstInDirectoryOrder) {
  using fixtures::FloppyEntry;
  // Each file holds its own number, so the contents tell which entry was picked.
  const std::vector<FloppyEntry> entries = {
      {"", "PAD~1.A1V", u"Pad.A1V", {1}},
      {"", "PAD~2.A1V", u"PAD.A1V", {2}},
      {"", "PAD~3.A1V", u"pad.a1v", {3}},
      {"", "RGER.A1V", u"\u00C4rger.a1v", {4}},
  };
  const auto image = FatImage::parse(fixtures::buildFloppy(fixtures::kFloppy720K, entries));
  ASSERT_TRUE(image);
  // pAD.A1v matches no name exactly, so the first of the three in the directory wins. Short names
  // are found too: PAD~3.A1V gives the third file. Paths are UTF-8, where the bytes C3 84 are the
  // U+00C4 that starts the fourth long name.
  const std::pair<const char*, std::uint8_t> picks[] = {
      {"Pad.A1V", 1},   {"PAD.A1V", 2},          {"pad.a1v", 3},          {"pAD.A1v", 1},
      {"PAD~3.A1V", 3}, {"\xC3\x84rger.a1v", 4}, {"\xC3\x84RGER.A1V", 4},
  };
  for (const auto& [path, contents] : picks) {
    SCOPED_TRACE(path);
    const auto read = image->read(path);
    ASSERT_TRUE(read) << describe(read.error());
    EXPECT_EQ(*read, std::vector<std::uint8_t>{contents});
  }
  // Only a to z fold: "ä" is not "Ä".
  EXPECT_EQ(image->find("\xC3\xA4rger.a1v").error(), ReadFault::NotFound);
}

}  // namespace
}  // namespace zem
