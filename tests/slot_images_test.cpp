/*
 * Runs the image code end to end on relative paths, so a ScopedWorkDir has to be alive before
 * anything is written. For the check, SampleDisk builds a healthy floppy in memory, a test damages
 * or keeps it, writes it out and hands it to examineImage. The pack tests call packFiles with a
 * runner that starts real programs, or with one that reports mcopy missing, and receive its
 * progress lines through a callback. Refusals arrive as SlotError, and the tests then look at the
 * folder to see what was left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "images/fat_image.h"
#include "images/image_check.h"
#include "slots/blank_image.h"
#include "slots/image_report.h"
#include "slots/slot_error.h"
#include "slots/slot_pack.h"
#include "support/image_tools.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/spawn_runner.h"
#include "system/temporary_file.h"
#include "testing/fake_runner.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

// Blank images from mkfs.fat, the whole check against fsck.fat's verdict, and packing files
// into the slots with mtools.
namespace zem {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::putFile;
using Bytes = std::vector<std::uint8_t>;

// Tests call this again with the same seed to rebuild the bytes they expect, so it has to give the
// same result each time and differ between seeds.
Bytes voiceFile(std::uint32_t seed) {
  return fixtures::voiceFileBytes(fixtures::makeVoiceFile("P", seed, false));
}

// A 1.44M floppy from mkfs.fat with, through mcopy, a voice file of 72 clusters, an all file
// of two sets and a note.
struct SampleDisk {
  // The order and sizes of these copies fix the cluster numbers that the damage cases use; a file
  // added or resized here shifts them.
  SampleDisk() {
    test::ToolImage tool(1440);
    tool.copyIn("LEAD.A1V", voiceFile(1));
    tool.copyIn("ALL.A1A", fixtures::allFileBytes(std::vector{fixtures::makeVoiceSet("A", 2),
                                                              fixtures::makeVoiceSet("B", 3)}));
    // 600 bytes take two clusters of 512, so the note has a last cluster that a case can redirect.
    tool.copyIn("NOTE.TXT", Bytes(600, 'x'));
    bytes = tool.bytes();
    // Read once, before any damage, so the helpers still find the FAT and the root directory when
    // a case changes the boot sector.
    geometry = *readBootSector(bytes);
  }
  void setFat(std::uint32_t cluster, std::uint32_t value) {
    fixtures::setFatEntry(bytes, geometry, cluster, value);
  }
  // Gives the root entry of one 11-byte short name another.
  void renameEntry(std::string_view from, std::string_view to) {
    // The root directory lies between these two offsets, so the search stops before the first data
    // byte.
    for (std::size_t at = geometry.rootOffset(); at < geometry.dataOffset();
         at += fat::entry::kSize) {
      // An entry begins with its name, padded with spaces and without a dot. A shorter from would
      // match the first entry that begins with it.
      if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
        // More than 11 bytes here would run into the attribute byte that follows the name.
        std::copy(to.begin(), to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return;
      }
    }
    // A mistyped name fails the test instead of leaving the disk undamaged.
    throw std::runtime_error("no entry " + std::string(from));
  }
  Bytes bytes;
  FatGeometry geometry;
};

// The lines a pack of the files into 720K slots in the folder tells, or with dryRun would.
std::vector<std::string> packedInto(const fs::path& folder, const std::vector<fs::path>& files,
                                    bool dryRun, ProgramRunner& runner) {
  std::vector<std::string> told;
  // The last field leaves force off, so a file that a slot already holds is kept.
  packFiles({files, folder, FloppySize::K720, dryRun, false}, runner,
            [&told](const std::string& line) { told.push_back(line); });
  return told;
}

// What fsck.fat says of the image, read only: true when it finds nothing wrong.
bool fsckFindsItClean(const fs::path& image) {
  const test::ProgramRun run = test::runProgram({"fsck.fat", "-n", image.string()}, {}, ".");
  // fsck.fat exits with 1 for errors it found and 2 for wrong use, so both count as not clean.
  return run.status == 0;
}

// Each case damages a fresh disk in one way, then compares whether examineImage and fsck.fat both
// object and which problem examineImage lists first. Only the first is compared because one fault
// can bring others: linking cluster 40 back to 10 also cuts clusters 41 to 73 off from LEAD.A1V's
// chain.
TEST(SlotImages, TheCheckAgreesWithFsckOnDamagedImages) {
  test::ScopedWorkDir dir;
  // LEAD.A1V holds clusters 2 to 73, ALL.A1A 74 to 208, NOTE.TXT 209 and 210.
  const struct {
    std::string_view damage;
    // Cluster 100 lies in ALL.A1A's chain, while 400 and 500 lie past the last file, so an entry
    // set there belongs to no file.
    std::function<void(SampleDisk&)> apply;
    // Empty when no problem is expected.
    std::string_view firstProblem;
  } cases[] = {
      {"none", [](SampleDisk&) {}, ""},
      {"looping chain", [](SampleDisk& d) { d.setFat(40, 10); },
       "LEAD.A1V: unreadable, cluster chain loops at cluster 10"},
      {"cross-link", [](SampleDisk& d) { d.setFat(210, 100); },
       "NOTE.TXT: cross-linked at cluster 100"},
      {"lost cluster", [](SampleDisk& d) { d.setFat(400, 0xFFF); }, "lost cluster at cluster 400"},
      {"FATs that differ",
       [](SampleDisk& d) { fixtures::setFatEntry(d.bytes, d.geometry, 500, 0xFFF, 1); },
       "FAT copies disagree at cluster 500"},
      {"cut-off image", [](SampleDisk& d) { d.bytes.resize(d.bytes.size() - 4096); },
       "image shorter than its disk"},
      {"two entries of one name",
       [](SampleDisk& d) { d.renameEntry("NOTE    TXT", "LEAD    A1V"); },
       "LEAD.A1V: a second entry of that name"},
      {"a name no DOS disk holds",
       [](SampleDisk& d) { d.renameEntry("NOTE    TXT", "NO?E    TXT"); },
       "NO?E.TXT: a name no DOS disk holds"},
      {"bad boot sector", [](SampleDisk& d) { d.bytes[13] = 3; },
       "not an image: boot sector gives an impossible cluster size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.damage));
    SampleDisk disk;
    c.apply(disk);
    putFile("DISK.IMG", disk.bytes);
    const ImageReport report = examineImage("DISK.IMG");
    // fsck.fat runs on the same file before the bytes are compared below, so that comparison
    // covers both checks.
    EXPECT_EQ(report.problems.empty(), fsckFindsItClean("DISK.IMG"));
    // front() on an empty vector is undefined, hence the empty string for no problem.
    EXPECT_EQ(report.problems.empty() ? "" : report.problems.front(), c.firstProblem);
    // Read only: the image is as it was.
    EXPECT_EQ(fileBytes("DISK.IMG"), disk.bytes);
  }
}

TEST(SlotImages, TheCheckReadsEveryKeyboardFileAsTheLibrarianDoes) {
  test::ScopedWorkDir dir;
  SampleDisk disk;
  putFile("DISK.IMG", disk.bytes);
  ImageReport report = examineImage("DISK.IMG");
  ASSERT_TRUE(report.problems.empty());
  // NOTE.TXT is on the disk but is not listed, and it raises no problem either. This is an ASSERT
  // because the lines below index both elements.
  ASSERT_EQ(report.files.size(), 2U);
  EXPECT_EQ(report.files[0].path, "LEAD.A1V");
  EXPECT_EQ(report.files[0].voices, 128);
  EXPECT_EQ(report.files[1].path, "ALL.A1A");
  // Two sets of 128 voices each.
  EXPECT_EQ(report.files[1].voices, 256);
  EXPECT_EQ(imageSizeText(report.size), "1.44M");
  // A voice file cut short inside its voices, with its chain cut to match, passes the disk's
  // check but not the librarian's reading.
  Bytes half = voiceFile(4);
  // A whole voice file fills 72 clusters of 512 bytes, so it is longer than 36,000 bytes; 20,000
  // ends among the voices.
  half.resize(20000);
  const std::vector<fixtures::FloppyEntry> cut{{"", "HALF.A1V", {}, half, false}};
  putFile("CUT.IMG", fixtures::buildFloppy(fixtures::kFloppy720K, cut));
  report = examineImage("CUT.IMG");
  ASSERT_EQ(report.problems.size(), 1U);
  // The first 30 characters are enough to tell the reason, and the rest of the wording may change.
  EXPECT_EQ(report.problems[0].substr(0, 30), "HALF.A1V: cut short in its voi");
  EXPECT_EQ(imageSizeText(report.size), "720K");
}

// With no slot given, makeBlankImage picks a free one: 0 first, then 2 because 1 is taken. A given
// slot that is taken throws instead of moving on to another.
TEST(SlotImages, BlankImagesAreStandardFloppiesThatNeverReplaceAFile) {
  test::ScopedWorkDir dir;
  SpawnRunner runner;
  EXPECT_EQ(makeBlankImage(".", {FloppySize::M144, "", std::nullopt}, runner), "DSKA0000.IMG");
  // These four bytes are no image, yet a file with a slot's name still blocks that slot.
  putFile("DSKA0001.IMG", Bytes{'k', 'e', 'e', 'p'});
  EXPECT_EQ(makeBlankImage(".", {FloppySize::K720, "MY DISK", std::nullopt}, runner),
            "DSKA0002.IMG");
  EXPECT_THROW(makeBlankImage(".", {FloppySize::K720, "", 1}, runner), SlotError);
  EXPECT_EQ(fileBytes("DSKA0001.IMG"), (Bytes{'k', 'e', 'e', 'p'}));
  const struct {
    std::string_view name;
    // 2880 sectors of 512 bytes make 1474560, and 1440 make 737280.
    std::uint64_t size;
    std::uint32_t rootEntries;
    std::uint32_t sectorsPerTrack;
    std::string_view label;
  } cases[] = {{"DSKA0000.IMG", 1474560, 224, 18, ""}, {"DSKA0002.IMG", 737280, 112, 9, "MY DISK"}};
  for (const auto& c : cases) {
    const Bytes bytes = fileBytes(c.name);
    // Stops at a wrong size, so the boot sector fields are not read from a short buffer.
    ASSERT_EQ(bytes.size(), c.size) << c.name;
    EXPECT_EQ(fat::readField(bytes, fat::boot::kRootEntries), c.rootEntries) << c.name;
    EXPECT_EQ(fat::readField(bytes, fat::boot::kSectorsPerTrack), c.sectorsPerTrack) << c.name;
    const ImageReport report = examineImage(c.name);
    EXPECT_TRUE(report.problems.empty()) << c.name;
    EXPECT_EQ(report.label, c.label) << c.name;
    EXPECT_TRUE(fsckFindsItClean(c.name)) << c.name;
  }
  // No temporary file is left.
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_FALSE(isTemporaryFileName(entry.path().filename().string())) << entry.path();
  }
}

TEST(SlotImages, WithoutDosfstoolsNothingIsMade) {
  test::ScopedWorkDir dir;
  test::FakeRunner runner;
  for (int i = 0; i < 3; ++i) runner.answer({RunFailure::NotFound, {}, {}, {}, {}, 0});
  try {
    makeBlankImage(".", {}, runner);
    // FAIL returns from the test, so the folder check below is reached only after a refusal.
    FAIL() << "a missing mkfs.fat was not told";
  } catch (const SlotError& error) {
    EXPECT_STREQ(error.what(), "mkfs.fat not found (apt install dosfstools)");
  }
  // A default-constructed directory_iterator is the end iterator, so equality means the folder is
  // empty.
  EXPECT_EQ(fs::directory_iterator("."), fs::directory_iterator());
}

// Four packs run in order on one folder: dry, real, repeated, and repeated with force. The later
// ones rely on the images that the real one made.
TEST(SlotImages, PackFillsTheLastSlotThenNewOnesAndTheDryRunTellsTheSame) {
  test::ScopedWorkDir dir;
  fs::create_directory("in");
  std::vector<fs::path> files;
  // 20 voice files of 36 clusters: 19 fit a blank 720K floppy.
  for (std::uint32_t i = 0; i < 20; ++i) {
    // A blank 720K floppy has 713 clusters of 1024 bytes: 19 files take 684 of them, and 20 would
    // need 720.
    files.emplace_back("in/V" + std::to_string(i) + ".A1V");
    putFile(files.back(), voiceFile(i));
  }
  // A good voice file with an unusable name, then a usable name on a file of the wrong kind, so
  // each reason for skipping is reached by itself.
  files.emplace_back("in/a long name.a1v");
  putFile(files.back(), voiceFile(99));
  files.emplace_back("in/NOTES.TXT");
  putFile(files.back(), Bytes{'h', 'i'});
  fs::create_directory("stick");
  SpawnRunner runner;
  // Captures files by reference, so the changes made to the list further down apply to the next
  // call.
  const auto pack = [&](bool dryRun) { return packedInto("stick", files, dryRun, runner); };
  const std::vector<std::string> planned = pack(true);
  // Has to be checked before the real run, which fills the folder.
  EXPECT_EQ(fs::directory_iterator("stick"), fs::directory_iterator());
  const std::vector<std::string> told = pack(false);
  EXPECT_EQ(told, planned);
  ASSERT_EQ(told.size(), 24U);
  EXPECT_EQ(told[0], "DSKA0000.IMG: new 720K image");
  EXPECT_EQ(told[1], "in/V0.A1V -> DSKA0000.IMG/V0.A1V");
  EXPECT_EQ(told[20], "DSKA0001.IMG: new 720K image");
  EXPECT_EQ(told[22], "in/a long name.a1v: skipped, no 8.3 name");
  EXPECT_EQ(told[23], "in/NOTES.TXT: skipped, not a voice, song or all file");
  for (std::uint32_t i = 0; i < 20; ++i) {
    const fs::path image = i < 19 ? "stick/DSKA0000.IMG" : "stick/DSKA0001.IMG";
    const auto read = FatImage::parse(fileBytes(image));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read->read("V" + std::to_string(i) + ".A1V"), voiceFile(i)) << i;
  }
  // A second run keeps what any slot holds, and --force replaces it where it is.
  files.resize(1);
  files.emplace_back("in/V19.A1V");
  EXPECT_EQ(pack(false),
            (std::vector<std::string>{"in/V0.A1V: kept, DSKA0000.IMG already holds V0.A1V",
                                      "in/V19.A1V: kept, DSKA0001.IMG already holds V19.A1V"}));
  // The contents have to differ from the first run's, or a forced pack that copied nothing would
  // leave the same bytes.
  putFile("in/V0.A1V", voiceFile(50));
  std::vector<std::string> forced;
  packFiles({{"in/V0.A1V"}, "stick", FloppySize::K720, false, true}, runner,
            [&forced](const std::string& line) { forced.push_back(line); });
  EXPECT_EQ(forced, std::vector<std::string>{"in/V0.A1V -> DSKA0000.IMG/V0.A1V"});
  EXPECT_EQ(*FatImage::parse(fileBytes("stick/DSKA0000.IMG"))->read("V0.A1V"), voiceFile(50));
}

// A gap before the last slot stays a gap: new images follow the last slot, so the files keep
// their order, and the dry run names the slot the real run takes.
TEST(SlotImages, PackPutsNewImagesAfterTheLastSlotPastAGap) {
  test::ScopedWorkDir dir;
  SpawnRunner runner;
  fs::create_directory("stick");
  for (const int slot : {0, 2}) makeBlankImage("stick", {FloppySize::K720, "", slot}, runner);
  std::vector<fs::path> files;
  for (std::uint32_t i = 0; i < 20; ++i) {  // 19 fit the last slot's blank 720K floppy
    files.emplace_back("V" + std::to_string(i) + ".A1V");
    putFile(files.back(), voiceFile(i));
  }
  const auto pack = [&](bool dryRun) { return packedInto("stick", files, dryRun, runner); };
  const std::vector<std::string> planned = pack(true);
  EXPECT_EQ(pack(false), planned);
  // 20 copies and one new image. Slot 2 already exists, so the new image is told only at index 19,
  // after V0 to V18.
  ASSERT_EQ(planned.size(), 21U);
  // Slot 0 is blank and has room too, but filling starts at the last slot.
  EXPECT_EQ(planned[0], "V0.A1V -> DSKA0002.IMG/V0.A1V");
  EXPECT_EQ(planned[19], "DSKA0003.IMG: new 720K image");
  EXPECT_FALSE(fs::exists("stick/DSKA0001.IMG"));
  EXPECT_EQ(*FatImage::parse(fileBytes("stick/DSKA0003.IMG"))->read("V19.A1V"), voiceFile(19));
}

TEST(SlotImages, PackLeavesADamagedImageInTheWayAsItWas) {
  test::ScopedWorkDir dir;
  SampleDisk disk;
  disk.setFat(40, 10);
  putFile("DSKA0000.IMG", disk.bytes);
  putFile("NEW.A1V", voiceFile(7));
  SpawnRunner runner;
  try {
    // DSKA0000.IMG is the only slot, so the pack turns to it first, and it throws rather than
    // start a new image in slot 1.
    packFiles({{"NEW.A1V"}, ".", FloppySize::M144, false, false}, runner,
              [](const std::string&) {});
    FAIL() << "the damaged image was not told";
  } catch (const SlotError& error) {
    EXPECT_STREQ(error.what(), "DSKA0000.IMG: the image is damaged");
  }
  EXPECT_EQ(fileBytes("DSKA0000.IMG"), disk.bytes);
}

// mkfs.fat runs, mcopy is not installed.
class WithoutMtools : public ProgramRunner {
 public:
  ProgramResult run(const ProgramRequest& request) override {
    // Only this exact program name is refused; anything else goes to the real runner, so blank
    // images can still be made.
    if (request.program == "mcopy") return {RunFailure::NotFound, {}, {}, {}, {}, 0};
    return real_.run(request);
  }

 private:
  SpawnRunner real_;
};

// Tried twice: in an empty folder, where no new image may stay behind, and with a blank image in
// place, which must keep its bytes.
TEST(SlotImages, PackWithoutMtoolsLeavesTheFolderAsItWas) {
  test::ScopedWorkDir dir;
  putFile("NEW.A1V", voiceFile(7));
  fs::create_directory("stick");
  WithoutMtools runner;
  const PackRequest request{{"NEW.A1V"}, "stick", FloppySize::M144, false, false};
  // Gives the error's text, or a fixed text when packFiles succeeds, so a missing refusal shows as
  // a failed comparison.
  const auto refusal = [&] {
    try {
      packFiles(request, runner, [](const std::string&) {});
    } catch (const SlotError& error) {
      return std::string(error.what());
    }
    return std::string("no refusal");
  };
  EXPECT_EQ(refusal(), "DSKA0000.IMG: mtools is not installed (apt install mtools)");
  EXPECT_EQ(fs::directory_iterator("stick"), fs::directory_iterator());
  SpawnRunner real;
  // The default request takes slot 0 in the empty folder, and the lines below rely on that name.
  makeBlankImage("stick", {}, real);
  const Bytes before = fileBytes("stick/DSKA0000.IMG");
  EXPECT_EQ(refusal(), "DSKA0000.IMG: mtools is not installed (apt install mtools)");
  EXPECT_EQ(fileBytes("stick/DSKA0000.IMG"), before);
  // Exactly one entry means that neither a temporary copy nor a second slot was left.
  EXPECT_EQ(std::distance(fs::directory_iterator("stick"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zem
