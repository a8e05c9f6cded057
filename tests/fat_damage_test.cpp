/*
 * Breaks a sound floppy image on purpose and compares what the reader and the disk check answer
 * with a table row. A Disk holds the filled image as plain bytes; an edit changes them and returns
 * the cluster the check should name, and then the bytes are parsed into a FatImage. The order
 * matters: an edit looks up the sound chain before overwriting it, and parsing comes last. The
 * tests at the end cover the walk, truncation, free space and the wording of a fault.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "images/fat_image.h"
#include "images/image_check.h"
#include "support/image_samples.h"
#include "support/image_tools.h"
#include "support/walk_record.h"
#include "testing/fat_image_builder.h"

// Good disks made by the DOS tools, then damaged byte by byte as a failing drive or a
// careless program would: the reader must answer with the right fault and nothing worse.
namespace zem {

// GoogleTest finds these by argument-dependent lookup, so they stand in zem; static keeps them
// to this file.
static void PrintTo(ReadFault fault, std::ostream* out) {
  *out << describe(fault);
}

static void PrintTo(const CheckFault& fault, std::ostream* out) {
  *out << describe(fault);
}

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kFat12End = 0xFFF;

// Edits go to bytes, while geometry keeps the values of the sound boot sector, so offsets worked
// out from it stay right even when bytes has been cut short.
class Disk {
 public:
  Disk() : tool_(720, {"-f", "2"}) {
    samples_ = test::fillWithSamples(tool_);
    bytes = tool_.bytes();
    geometry = *readBootSector(bytes);
  }

  // Parses the bytes as they stand at the call, so edits must come first. A boot sector that no
  // longer parses throws, which fails the test.
  FatImage image() const {
    auto image = FatImage::parse(bytes);
    if (!image) throw std::runtime_error("the damage broke the boot sector");
    return *std::move(image);
  }

  // Follows the links as damaged so far, so an edit that needs the sound chain calls this before
  // it writes. The fault from follow is dropped: a broken chain gives the clusters met up to the
  // break. The path must name an existing entry.
  std::vector<std::uint32_t> chain(std::string_view path) const {
    const FatImage original = image();
    const auto entry = original.find(path);
    std::vector<std::uint32_t> clusters;
    ChainMarks marks(geometry);
    original.volume().follow(entry->firstCluster, marks, [&](std::uint32_t c, auto) {
      clusters.push_back(c);
      return ChainStep::Continue;
    });
    return clusters;
  }

  // Names no copy of the FAT; rows that damage just the second one call setFatEntry themselves
  // with 1 as its last argument.
  void setFat(std::uint32_t cluster, std::uint32_t value) {
    fixtures::setFatEntry(bytes, geometry, cluster, value);
  }

  // Where the short entry of a name ("LEAD.A1V", "INNER") lies in the image.
  std::size_t entryOffset(std::string_view shortName) const {
    const fixtures::EntryBytes entry = fixtures::shortEntry(shortName, 0, 0, 0);
    const auto name = std::span(entry).first(fat::entry::kShortNameSize);
    // Entries in the root and in the folder clusters behind it lie at steps of the entry size, so
    // one scan also finds INNER inside SUB. The first match wins.
    for (std::size_t at = geometry.rootOffset(); at + name.size() <= bytes.size();
         at += fat::entry::kSize) {
      if (std::equal(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
        return at;
      }
    }
    throw std::runtime_error("no entry " + std::string(shortName));
  }

  void setEntry(std::string_view shortName, fat::Field field, std::uint32_t value) {
    fixtures::writeField(std::span(bytes).subspan(entryOffset(shortName)), field, value);
  }

  // Data clusters are numbered from 2: cluster 2 lies at dataOffset itself, cluster 5 three
  // clusters behind it.
  std::size_t clusterOffset(std::uint32_t cluster) const {
    return geometry.dataOffset() + (cluster - 2) * geometry.clusterBytes();
  }

  const std::vector<test::SampleFile>& samples() const { return samples_; }

  Bytes bytes;
  FatGeometry geometry;

 private:
  test::ToolImage tool_;
  std::vector<test::SampleFile> samples_;
};

// Every file and folder read, and the whole disk checked: damage must never cost more than
// a fault (the sanitizers watch for anything worse).
void readEverything(const FatImage& image) {
  test::WalkRecord walk;
  image.walk(walk);
  for (const auto& [path, entry] : walk.files) {
    const auto contents = image.read(entry);
    if (contents) {
      EXPECT_EQ(contents->size(), entry.size) << path;
    }
    EXPECT_EQ(image.read(path).operator bool(), contents.operator bool()) << path;
  }
  for (const std::string& folder : walk.folders) image.list(folder);
  checkImage(image);
  image.freeBytes();
}

// Edits index this file's chain up to [10], so it must fill at least eleven clusters.
constexpr const char* kLead = "LEAD.A1V";

struct Damage {
  // Becomes part of the test's name, so it has to be unique and hold just letters, digits and
  // underscores.
  const char* name;
  /// Damages the disk; gives the cluster where the check should see it (0 for none).
  std::function<std::uint32_t(Disk&)> edit;
  /// Where it shows: reading the file, or listing the folder.
  const char* path;
  /// What reading or listing answers; nothing when it still works.
  std::optional<ReadFault> read;
  /// What the check answers; nothing when the disk still passes.
  std::optional<CheckProblem> problem;
  /// The path the check names ("" for the whole disk; nullptr for the same path).
  const char* checkPath = nullptr;
  // Counts just for Unreadable; for other problems the test expects ChainShort, whatever stands
  // here.
  ReadFault reason = ReadFault::ChainShort;
};

void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

// A link of the lead file's chain pointed somewhere else.
std::function<std::uint32_t(Disk&)> leadLinkTo(std::uint32_t value) {
  // The cluster returned is chain[5], which holds the bad link, not the value it points to: the
  // fault names the last cluster reached.
  return [value](Disk& disk) {
    const auto chain = disk.chain(kLead);
    disk.setFat(chain[5], value);
    return chain[5];
  };
}

// The value depends on the disk's geometry, which is not known when the table is built.
std::uint32_t leadLinkBeyondTheDisk(Disk& disk) {
  return leadLinkTo(disk.geometry.lastCluster() + 1)(disk);
}

std::function<std::uint32_t(Disk&)> leadStartsAt(std::uint32_t cluster) {
  return [cluster](Disk& disk) {
    disk.setEntry(kLead, fat::entry::kFirstCluster, cluster);
    return cluster;
  };
}

// A size edit leaves the links alone, so chain still gives the whole chain afterwards. A size
// mismatch is reported at the file's first cluster.
std::function<std::uint32_t(Disk&)> leadSize(std::uint32_t size) {
  return [size](Disk& disk) {
    disk.setEntry(kLead, fat::entry::kFileSize, size);
    return disk.chain(kLead)[0];
  };
}

class DamagedDisk : public testing::TestWithParam<Damage> {};

// Each row has to leave its path findable, as the lookup is asserted before anything is read. The
// check gives a single fault, which is compared whole: problem, path, cluster and reason.
TEST_P(DamagedDisk, AnswersWithTheFault) {
  const Damage& damage = GetParam();
  Disk disk;
  const std::uint32_t cluster = damage.edit(disk);
  const FatImage image = disk.image();

  const auto entry = image.find(damage.path);
  ASSERT_TRUE(entry) << describe(entry.error());
  const auto answer = [&]() -> std::optional<ReadFault> {
    if (entry->isFolder()) {
      const auto listing = image.list(damage.path);
      return listing ? std::nullopt : std::optional(listing.error());
    }
    const auto contents = image.read(damage.path);
    return contents ? std::nullopt : std::optional(contents.error());
  }();
  EXPECT_EQ(answer, damage.read);

  const auto fault = checkImage(image);
  if (!damage.problem) {
    EXPECT_FALSE(fault) << describe(*fault);
  } else {
    ASSERT_TRUE(fault);
    const CheckFault expected{
        *damage.problem, damage.checkPath != nullptr ? damage.checkPath : damage.path, cluster,
        *damage.problem == CheckProblem::Unreadable ? damage.reason : ReadFault::ChainShort};
    EXPECT_EQ(*fault, expected);
  }
  readEverything(image);
}

const Damage kDamages[] = {
    {"ChainLoops",
     [](Disk& disk) {
       // The chain runs from chain[0] to chain[5] and then back to chain[2]. The fault names
       // chain[2], the cluster met twice, not the one holding the link.
       const auto chain = disk.chain(kLead);
       disk.setFat(chain[5], chain[2]);
       return chain[2];
     },
     kLead, ReadFault::ChainLoops, CheckProblem::Unreadable, nullptr, ReadFault::ChainLoops},
    {"ChainRunsOffTheDisk", leadLinkBeyondTheDisk, kLead, ReadFault::ChainOffDisk,
     CheckProblem::Unreadable, nullptr, ReadFault::ChainOffDisk},
    {"ChainReachesAFreeCluster", leadLinkTo(0), kLead, ReadFault::ChainFree,
     CheckProblem::Unreadable, nullptr, ReadFault::ChainFree},
    {"ChainReachesABadCluster", leadLinkTo(0xFF7), kLead, ReadFault::ChainBad,
     CheckProblem::Unreadable, nullptr, ReadFault::ChainBad},
    {"ChainHoldsOne", leadLinkTo(1), kLead, ReadFault::ChainReserved, CheckProblem::Unreadable,
     nullptr, ReadFault::ChainReserved},
    {"ChainHoldsAReservedMark", leadLinkTo(0xFF0), kLead, ReadFault::ChainReserved,
     CheckProblem::Unreadable, nullptr, ReadFault::ChainReserved},
    {"ChainEndsEarly",
     [](Disk& disk) {
       const auto chain = disk.chain(kLead);
       disk.setFat(chain[5], kFat12End);
       return chain[0];
     },
     kLead, ReadFault::ChainShort, CheckProblem::SizeMismatch},
    {"EntryPointsBeyondTheDisk",
     [](Disk& disk) { return leadStartsAt(disk.geometry.lastCluster() + 1)(disk); }, kLead,
     ReadFault::BadStart, CheckProblem::Unreadable, nullptr, ReadFault::BadStart},
    {"EntryPointsToClusterOne", leadStartsAt(1), kLead, ReadFault::BadStart,
     CheckProblem::Unreadable, nullptr, ReadFault::BadStart},
    {"FileWithoutAChain", leadStartsAt(0), kLead, ReadFault::BadStart, CheckProblem::Unreadable,
     nullptr, ReadFault::BadStart},
    {"SizeBeyondTheDisk", leadSize(0xFFFFFFFF), kLead, ReadFault::ChainShort,
     CheckProblem::SizeMismatch},
    {"SizeShorterThanTheChain", leadSize(100), kLead, std::nullopt, CheckProblem::SizeMismatch},
    {"CrossLinked",
     [](Disk& disk) {
       // FRAG2.BIN now starts at the fourth cluster of LEAD.A1V and still finds enough clusters to
       // read. The fault falls on FRAG2.BIN, the later of the two in the root.
       const std::uint32_t shared = disk.chain(kLead)[3];
       disk.setEntry("FRAG2.BIN", fat::entry::kFirstCluster, shared);
       return shared;
     },
     "FRAG2.BIN", std::nullopt, CheckProblem::CrossLinked},
    {"ChainsMerge",
     [](Disk& disk) {
       // The lead file's last link, once an end mark, now leads to the second cluster of
       // FRAG1.BIN. The chain is then too long for the file's size, and the row expects that fault
       // rather than the shared clusters.
       const auto lead = disk.chain(kLead);
       disk.setFat(lead.back(), disk.chain("FRAG1.BIN")[1]);
       return lead[0];
     },
     kLead, std::nullopt, CheckProblem::SizeMismatch},
    {"LostChain",
     [](Disk& disk) {
       // Links the last two clusters into a chain that no entry points to. This counts on the
       // samples leaving both free.
       const std::uint32_t last = disk.geometry.lastCluster();
       disk.setFat(last - 1, last);
       disk.setFat(last, kFat12End);
       return last - 1;
     },
     kLead, std::nullopt, CheckProblem::LostCluster, ""},
    {"FatCopiesDisagree",
     [](Disk& disk) {
       const std::uint32_t cluster = disk.chain(kLead)[5];
       fixtures::setFatEntry(disk.bytes, disk.geometry, cluster, 0, 1);
       return cluster;
     },
     kLead, std::nullopt, CheckProblem::FatCopiesDiffer, ""},
    // A FAT is told by the media byte in its first entry; without it the table is no FAT,
    // whatever the rest reads as (both zeroed, for one).
    {"FirstEntryWithoutTheMediaByte",
     [](Disk& disk) {
       disk.setFat(0, 0);
       return std::uint32_t{0};
     },
     kLead, std::nullopt, CheckProblem::NoMediaByte, ""},
    {"SecondFatWithoutTheMediaByte",
     [](Disk& disk) {
       // The media byte sits in the low eight bits of entry 0, and flipping its lowest bit makes
       // it differ for certain: with a media byte of 0xF9 the entry becomes 0xFF8. The copies now
       // differ too, but the check reports the media byte.
       fixtures::setFatEntry(disk.bytes, disk.geometry, 0, 0xF00 | (disk.geometry.media ^ 1U), 1);
       return std::uint32_t{0};
     },
     kLead, std::nullopt, CheckProblem::NoMediaByte, ""},
    {"TruncatedInsideAFile",
     [](Disk& disk) {
       // Cuts the image where the lead file's eleventh cluster would begin. The FAT lies before
       // the data, so the chain can still be followed although its data is gone.
       disk.bytes.resize(disk.clusterOffset(disk.chain(kLead)[10]));
       return std::uint32_t{0};
     },
     kLead, ReadFault::OutsideImage, CheckProblem::Truncated, ""},
    {"FolderLeadsToItsParent",
     [](Disk& disk) {
       const std::uint32_t parent = disk.chain("SUB")[0];
       disk.setEntry("INNER", fat::entry::kFirstCluster, parent);
       return parent;
     },
     "SUB/INNER", std::nullopt, CheckProblem::CrossLinked},
    {"FolderLeadsToTheRoot",
     [](Disk& disk) {
       // A dot-dot entry uses 0 for the root, but here 0 is refused instead of showing the root
       // under INNER.
       disk.setEntry("INNER", fat::entry::kFirstCluster, 0);
       return std::uint32_t{0};
     },
     "SUB/INNER", ReadFault::BadStart, CheckProblem::Unreadable, nullptr, ReadFault::BadStart},
    {"FolderChainLoops",
     [](Disk& disk) {
       const std::uint32_t first = disk.chain("Many Voices")[0];
       disk.setFat(first, first);
       return first;
     },
     "Many Voices", ReadFault::ChainLoops, CheckProblem::Unreadable, nullptr,
     ReadFault::ChainLoops},
    {"FolderChainRunsOffTheDisk",
     [](Disk& disk) {
       const std::uint32_t first = disk.chain("Many Voices")[0];
       // 0xFEF lies just below 0xFF0, which another row expects to be a reserved mark, so it is
       // taken as a cluster number, one far beyond a 720K disk.
       disk.setFat(first, 0xFEF);
       return first;
     },
     "Many Voices", ReadFault::ChainOffDisk, CheckProblem::Unreadable, nullptr,
     ReadFault::ChainOffDisk},
    {"LongNameChecksum",
     [](Disk& disk) {
       // The nearest long-name entry lies directly before the short one. With a changed checksum
       // it no longer belongs to the file, which stays readable under its short name and passes
       // the check.
       const std::size_t piece = disk.entryOffset("ALONGV~1.A1V") - fat::entry::kSize;
       ++disk.bytes[piece + fat::long_name::kChecksum.offset];
       return std::uint32_t{0};
     },
     "ALONGV~1.A1V", std::nullopt, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Edits, DamagedDisk, testing::ValuesIn(kDamages),
                         [](const auto& test) { return std::string(test.param.name); });

// Listing SUB/INNER by path works on such a disk, as the FolderLeadsToItsParent row expects. The
// walk has to stop there, or it would meet the files of SUB again at each level.
TEST(DamagedDisks, AFolderLoopEndsTheWalkThereAndNowhereElse) {
  Disk disk;
  disk.setEntry("INNER", fat::entry::kFirstCluster, disk.chain("SUB")[0]);
  const FatImage image = disk.image();
  test::WalkRecord walk;
  image.walk(walk);
  EXPECT_EQ(walk.unreadableFolders,
            (std::vector<std::pair<std::string, ReadFault>>{{"SUB/INNER", ReadFault::FolderLoop}}));
  // Every sample outside the lost folder is still met and read.
  std::vector<std::string> met = walk.filePaths();
  for (const test::SampleFile& sample : disk.samples()) {
    // INNER's own files hang on the cluster its entry no longer points to.
    if (sample.path.starts_with("SUB/INNER/")) continue;
    EXPECT_NE(std::find(met.begin(), met.end(), sample.path), met.end()) << sample.path;
  }
  // Going round the loop by name is finite: each step is one part of the path.
  const auto contents = image.read("SUB/INNER/INNER/INNER/Strings and Pads.A1V");
  ASSERT_TRUE(contents) << describe(contents.error());
  EXPECT_EQ(contents->size(), 36864u);
  EXPECT_EQ(image.read("SUB/INNER/SONG1.A1S").error(), ReadFault::NotFound);
}

TEST(DamagedDisks, ATruncatedImageStillReadsWhatLiesInside) {
  Disk disk;
  disk.bytes.resize(disk.clusterOffset(disk.chain(kLead)[10]));
  const FatImage image = disk.image();
  EXPECT_TRUE(image.truncated());
  // The folders were made first, so their clusters lie before the cut.
  const auto sub = image.list("SUB/INNER");
  ASSERT_TRUE(sub) << describe(sub.error());
  // The file's entry lies before the cut and its data behind it, so it is found but cannot be
  // read.
  EXPECT_EQ(image.read("SUB/INNER/SONG1.A1S").error(), ReadFault::OutsideImage);
  // An empty file has no cluster, so the cut cannot touch it.
  const auto empty = image.read("EMPTY.A1V");
  EXPECT_TRUE(empty && empty->empty());
}

// Free space is counted from the FAT, not from the files, so clusters that no entry names still
// lower it.
TEST(DamagedDisks, ALostChainCountsAsUsed) {
  Disk disk;
  const std::uint64_t before = disk.image().freeBytes();
  const std::uint32_t last = disk.geometry.lastCluster();
  disk.setFat(last - 1, last);
  disk.setFat(last, kFat12End);
  EXPECT_EQ(disk.image().freeBytes(), before - 2 * disk.geometry.clusterBytes());
}

TEST(DamagedDisks, EveryFaultHasAOneLineReason) {
  Disk disk;
  disk.setFat(disk.chain(kLead)[5], 0);
  const auto fault = checkImage(disk.image());
  ASSERT_TRUE(fault);
  // The damaged chain stops at the cluster whose link is 0, so back() is the former chain[5], the
  // cluster the fault names.
  EXPECT_EQ(describe(*fault),
            "LEAD.A1V: unreadable, cluster chain reaches a free cluster at cluster " +
                std::to_string(disk.chain(kLead).back()));
}

}  // namespace
}  // namespace zem
