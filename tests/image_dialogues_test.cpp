// Load File, Write File, Directory and start-up with disk images standing for folders: the
// dialogues as the user sees them, on disks made by mkfs.fat and mtools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/directory_command.h"
#include "commands/file_commands.h"
#include "images/fat_image.h"
#include "library/librarian.h"
#include "library/voice_file_bytes.h"
#include "support/image_tools.h"
#include "support/keyboard_disks.h"
#include "support/scoped_variable.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Write File shows this same text on row 38 for every failure tested here; the particular reason
// is looked for apart from it, on row 43.
constexpr const char* kWriteError =
    "Error writing Destination File - Disk Full or Invalid path/file.";

// A working folder as on a floppy emulator's stick: two disks and a voice file of its own.
class ImageDialoguesTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the working folder is already in place when the
  // files are put under relative names. Only the first disk's contents are kept, in disk; a test
  // that compares voices from DSKA0001.IMG has to make that disk again and keep the result.
  ImageDialoguesTest() {
    disk = makeKeyboardDisk("DSKA0000.IMG", 1440, 100);
    makeKeyboardDisk("DSKA0001.IMG", 720, 200);
    putFile("MINE.A1V", fixtures::voiceFileBytes(fixtures::makeVoiceFile("M", 300, false)));
  }

  // Both answers are queued before the command starts, the bank first, because run gives control
  // back only when the command has ended or run out of keys. A load that asks more, as the one of
  // three sets does, must queue its further answers itself.
  Outcome load(std::string_view bank, std::string_view name) {
    h.keys.typeLine(bank);
    h.keys.typeLine(name);
    return h.run(loadFileCommand);
  }

  // Write File of the bank on show, in the full-path form.
  Outcome writeTo(std::string_view path) {
    h.keys.pressEnter();
    h.keys.typeLine(path);
    // With this last key a good write ends as Returned and a failed one as Abandoned. Tests that
    // leave it out see Waiting in both cases.
    h.keys.pressOther();
    return h.run(writeFileCommand);
  }

  // Members are destroyed in reverse order, so the working folder outlives the harness that works
  // in it.
  ScopedWorkDir dir;
  KeyboardDisk disk;
  CommandHarness h;
};

TEST_F(ImageDialoguesTest, LoadFileListsTheImagesAsFoldersAndLoadsFromThem) {
  EXPECT_EQ(load("4", "dska0000.img/lead"), Outcome::Waiting);
  // Each entry takes 16 columns, so three entries make the 48 compared: a 12-character image name
  // with its two brackets is 14, and two spaces follow.
  EXPECT_EQ(h.row(2).substr(0, 48), "[DSKA0000.IMG]  [DSKA0001.IMG]  MINE.A1V        ");
  EXPECT_NE(h.row(3).find("bytes free"), std::string::npos);
  EXPECT_EQ(h.row(10), rowWith(1, "                    Which file to Load? dska0000.img/lead"));
  EXPECT_EQ(h.row(12), rowWith(1, "                         File Loaded to Bank  4 !"));
  EXPECT_EQ(h.librarian.currentBank, 4);
  // The store counts voices from 1 and the set from 0, hence v - 1. The assertion stops at the
  // first difference instead of reporting a whole bank.
  for (int v = 1; v <= kVoicesPerBank; ++v) {
    ASSERT_EQ(h.librarian.store.voice(4, v), disk.lead.set.voices[v - 1]) << v;
  }
  EXPECT_EQ(h.librarian.drumKits, disk.lead.set.drumKits);
  EXPECT_EQ(h.librarian.kept.header, disk.lead.header);
  // The last 12 characters of the path, as for any path.
  EXPECT_EQ(h.librarian.store.fileName(4), "IMG/LEAD.A1V");
}

// Each block has a harness of its own, so nothing loaded by one can satisfy the checks of the
// next.
TEST_F(ImageDialoguesTest, LoadsSongAndAllFilesAndLongNamesFromImages) {
  {
    CommandHarness run;
    run.keys.typeLine("2");
    run.keys.typeLine("DSKA0000.IMG/SONG1.A1S");
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Waiting);
    EXPECT_EQ(run.librarian.store.voice(2, 77), disk.song.voices[76]);
    EXPECT_EQ(run.librarian.drumKits, disk.song.drumKits);
  }
  {
    CommandHarness run;
    run.keys.typeLine("0");
    run.keys.typeLine("dska0000.img/all.a1a");
    run.keys.typeLine("10");  // the first bank of the three sets
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Waiting);
    // The sets go into consecutive banks from the one typed: 10, 11 and 12. Voice 5 of each bank
    // is index 4 of its set.
    for (int set = 0; set < 3; ++set) {
      EXPECT_EQ(run.librarian.store.voice(10 + set, 5), disk.all[set].voices[4]) << set;
    }
    EXPECT_EQ(run.librarian.currentBank, 10);
  }
  {
    CommandHarness run;
    run.keys.typeLine("1");
    run.keys.typeLine("DSKA0000.IMG/strings and pads.a1v");
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Waiting);
    EXPECT_EQ(run.librarian.store.voice(1, 128), disk.strings.set.voices[127]);
    EXPECT_TRUE(run.librarian.kept.elementsLoaded);
  }
}

TEST_F(ImageDialoguesTest, ADamagedImageOrAFileNotInItIsNotFoundAndRow43SaysWhy) {
  Bytes broken = fileBytes("DSKA0001.IMG");
  // Clearing the first 512 bytes takes away the boot sector, without which the file can't be read
  // as an image.
  std::fill_n(broken.begin(), 512, 0);
  putFile("DSKA0001.IMG", broken);
  // LEAD.A1V's chain comes back to its start.
  Bytes looping = fileBytes("DSKA0000.IMG");
  const auto image = FatImage::parse(looping);
  ASSERT_TRUE(image);
  const std::uint32_t lead = image->find("LEAD.A1V")->firstCluster;
  // Links cluster lead + 5 back to lead. This makes a loop only if the file's chain passes through
  // that cluster, so the sample must stay long enough to reach it.
  fixtures::setFatEntry(looping, image->geometry(), lead + 5, lead);
  putFile("DSKA0000.IMG", looping);
  // The reason gives the completed path: "dska0000.img/lead" comes back as
  // "DSKA0000.IMG/LEAD.A1V", while a last part that already holds a point, as in "SUB/.", gets no
  // extension.
  const struct {
    const char* typed;
    const char* reason;
  } cases[] = {
      {"dska0000.img/lead", "DSKA0000.IMG/LEAD.A1V: cluster chain loops"},
      {"DSKA0000.IMG/NOPE", "DSKA0000.IMG/NOPE.A1V: No such file or directory"},
      {"DSKA0000.IMG/SUB/.", "DSKA0000.IMG/SUB/.: No such file or directory"},
      {"DSKA0001.IMG/LEAD", "DSKA0001.IMG/LEAD.A1V: No such file or directory"},
  };
  for (const auto& c : cases) {
    CommandHarness run;
    run.keys.typeLine("1");
    run.keys.typeLine(c.typed);
    run.keys.pressOther();
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Abandoned) << c.typed;
    EXPECT_EQ(run.row(12), rowWith(32, "File Not Found!")) << c.typed;
    EXPECT_EQ(run.row(43), rowWith(1, c.reason)) << c.typed;
    // A failed load must leave the bank untouched, so its first voice still equals a default
    // record.
    EXPECT_EQ(run.librarian.store.voice(1, 1), VoiceRecord{}) << c.typed;
  }
  // The broken one is no image now: the listing shows it as the file it is, if at all.
  CommandHarness listing;
  listing.keys.typeLine("1");
  EXPECT_EQ(listing.run(loadFileCommand), Outcome::Waiting);
  EXPECT_EQ(listing.row(2).substr(0, 32), "[DSKA0000.IMG]  MINE.A1V        ");
}

TEST_F(ImageDialoguesTest, WriteFileIntoAnImage) {
  h.librarian.currentBank = 3;
  // Marked as changed first, so that the saved flag checked below can only come from the write.
  h.librarian.store.markChanged(3);
  // Taken before the write, so the comparison doesn't depend on what the command alters in the
  // librarian.
  const Bytes expected = voiceFileBytes(h.librarian, 3, false);
  EXPECT_EQ(writeTo("dska0000.img/sub/mine.a1v"), Outcome::Returned);
  EXPECT_EQ(h.row(39), rowWith(18, "All Done Writing - Press Any Key to continue"));
  EXPECT_EQ(h.librarian.store.fileName(3), "SUB/MINE.A1V");
  EXPECT_TRUE(h.librarian.store.savedFlag(3));
  const ToolImage seen(fileBytes("DSKA0000.IMG"));
  EXPECT_EQ(seen.copyOut("SUB/MINE.A1V"), expected);
  const std::vector<std::string> paths = seen.filePaths();
  // This comparison minds the case, so the name typed in small letters must be listed in capitals.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "SUB/MINE.A1V"), paths.end());

  // The short form too: eight characters are room enough for an image with a short name.
  fs::rename("DSKA0001.IMG", "dsk");
  CommandHarness shortForm;
  // No Enter comes first here, unlike in writeTo. "dsk/lead" is exactly eight characters, and the
  // extension is added to it.
  shortForm.keys.typeLine("dsk/lead");
  shortForm.keys.pressOther();
  EXPECT_EQ(shortForm.run(writeFileCommand), Outcome::Returned);
  EXPECT_EQ(shortForm.librarian.store.fileName(0), "DSK/LEAD.A1V");
  EXPECT_EQ(ToolImage(fileBytes("dsk")).copyOut("LEAD.A1V"),
            voiceFileBytes(shortForm.librarian, 0, false));
}

TEST_F(ImageDialoguesTest, AFailedWriteIntoAnImageSaysWhyOnRow43AndChangesNothing) {
  const Bytes before = fileBytes("DSKA0000.IMG");
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {"DSKA0000.IMG/A long name.a1v",
       "DSKA0000.IMG/A long name.a1v: not an 8.3 name (8 characters, a point, 3 more)"},
      {"DSKA0000.IMG/NOPE/X.A1V", "DSKA0000.IMG/NOPE/X.A1V: No such file or directory"},
  };
  for (const auto& c : cases) {
    CommandHarness run;
    // The old name and the changed mark are set so that a failed write that touched either would
    // show.
    run.librarian.store.setFileName(0, "OLD.A1V");
    run.librarian.store.markChanged(0);
    run.keys.pressEnter();
    run.keys.typeLine(c.path);
    EXPECT_EQ(run.run(writeFileCommand), Outcome::Waiting) << c.path;
    EXPECT_EQ(run.row(38), rowWith(8, kWriteError)) << c.path;
    EXPECT_EQ(run.row(43), rowWith(1, c.reason)) << c.path;
    // The store pads names to 12 characters: seven for OLD.A1V and five spaces.
    EXPECT_EQ(run.librarian.store.fileName(0), "OLD.A1V     ");
    EXPECT_FALSE(run.librarian.store.savedFlag(0));
    EXPECT_EQ(fileBytes("DSKA0000.IMG"), before) << c.path;
  }
}

// mtools is needed for writing into images only: without it on PATH the write says what to
// install, and loading from the image and writing beside it work as before.
TEST_F(ImageDialoguesTest, WithoutMtoolsOnlyWritesIntoImagesFail) {
  fs::create_directory("empty");
  // PATH names an empty folder until the test ends, so no check below may call on mtools; the
  // image is compared byte for byte instead.
  const ScopedVariable path("PATH", fs::absolute("empty").string());
  const Bytes before = fileBytes("DSKA0000.IMG");
  EXPECT_EQ(writeTo("DSKA0000.IMG/MINE.A1V"), Outcome::Abandoned);
  EXPECT_EQ(h.row(38), rowWith(8, kWriteError));
  EXPECT_EQ(h.row(43),
            rowWith(1, "DSKA0000.IMG/MINE.A1V: mtools is not installed (apt install mtools)"));
  EXPECT_EQ(fileBytes("DSKA0000.IMG"), before);

  CommandHarness beside;
  beside.keys.pressEnter();
  beside.keys.typeLine("BESIDE.A1V");
  EXPECT_EQ(beside.run(writeFileCommand), Outcome::Waiting);
  // 36 * 1024 bytes, the length of the whole voice file.
  EXPECT_EQ(fs::file_size("BESIDE.A1V"), 36864u);
  CommandHarness loading;
  loading.keys.typeLine("5");
  loading.keys.typeLine("DSKA0000.IMG/SUB/DEEP");
  EXPECT_EQ(loading.run(loadFileCommand), Outcome::Waiting);
  EXPECT_EQ(loading.librarian.store.voice(5, 9), disk.deep.set.voices[8]);
}

TEST_F(ImageDialoguesTest, DirectoryListsInsideAnImage) {
  h.keys.typeLine("DSKA0000.IMG/*.A1*");
  h.keys.pressOther();
  EXPECT_EQ(h.run(directoryCommand), Outcome::Returned);
  const std::string heading = " Directory of " + fs::current_path().string() + "/DSKA0000.IMG";
  // The typed pattern and its padding cover the first 33 columns of the heading: 18 characters and
  // 15 spaces.
  EXPECT_EQ(h.row(1).substr(0, 33), "DSKA0000.IMG/*.A1*" + std::string(15, ' '));
  // Only the heading from column 34 on can still be seen. " Directory of " and "/DSKA0000.IMG"
  // make 27 characters, so the working folder's path must have at least six, or substr would
  // throw.
  EXPECT_EQ(h.row(1).substr(33, heading.size() - 33), heading.substr(33));
  // Four entries of 16 columns. The long name fills its 16 and is compared only that far.
  EXPECT_EQ(h.row(2).substr(0, 64),
            "ALL.A1A         LEAD.A1V        SONG1.A1S       Strings and Pads");
  // The free space expected is worked out by the test's own ToolImage, independently of the
  // command.
  const std::string free =
      "   " + std::to_string(ToolImage(fileBytes("DSKA0000.IMG")).bytesFree()) + " bytes free";
  EXPECT_EQ(h.row(3), rowWith(1, free));

  CommandHarness sub;
  // A path ending in a slash lists everything in that folder, with no pattern needed.
  sub.keys.typeLine("dska0000.img/sub/");
  sub.keys.pressOther();
  EXPECT_EQ(sub.run(directoryCommand), Outcome::Returned);
  EXPECT_EQ(sub.row(2), rowWith(1, "DEEP.A1V"));

  CommandHarness none;
  none.keys.typeLine("DSKA0000.IMG/*.XYZ");
  none.keys.pressOther();
  EXPECT_EQ(none.run(directoryCommand), Outcome::Abandoned);
  EXPECT_EQ(none.row(3), rowWith(32, "File Not Found!"));
}

TEST_F(ImageDialoguesTest, TheDefaultVoiceFileMayLieInAnImage) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the session starts.
  std::ofstream("ZEMBRAVA.ACF", std::ios::binary)
      << "dska0001.img/sub/deep.a1v\r\n 2\r\n 7\r\n 3\r\n";
  // Replaces the fixture's disk of that name with different contents and keeps them for
  // comparison.
  const KeyboardDisk other = makeKeyboardDisk("DSKA0001.IMG", 720, 400);
  Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  // The default file goes into bank 0; its first and last voices, 1 and 128, are indexes 0 and 127
  // of the set.
  EXPECT_EQ(session.librarian->store.voice(0, 1), other.deep.set.voices[0]);
  EXPECT_EQ(session.librarian->store.voice(0, 128), other.deep.set.voices[127]);
}

}  // namespace
}  // namespace zem::test
