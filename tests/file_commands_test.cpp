/*
 * Runs the load and write commands against scripted keys and compares the screen rows, the
 * librarian's state and the files on disk. Each answer is queued before run() starts, and the
 * command takes the keys in order. Outcome::Waiting means the queue ran dry while the command
 * still wanted a key, so a test can stop at a question or a pause and look at the screen there.
 * One more pressOther() gets past a closing pause and lets the command finish. The fixture
 * supplies two voice files in a scratch folder, and tests that need several runs build a new
 * CommandHarness for each.
 */
#include "commands/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library/voice_file_format.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The blanks in front belong to the prompt and place its first letter; the one at the end keeps
// the cursor a column clear of the question mark.
const std::string kBankQuestion = "                     Which Bank to Load to? (0 - 19)? ";
const std::string kFileQuestion = "                    Which file to Load? ";

// Members are built before the constructor body runs, so the scratch folder and both file contents
// exist by the time putFile writes them. One name is in lower case and the other in capitals, so
// typed names and disk names can differ in case.
class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() {
    putFile("mybank.a1v", fixtures::voiceFileBytes(plain));
    putFile("ELEMENTS.A1V", fixtures::voiceFileBytes(withElements));
  }

  // Runs a whole load on a fresh harness kept in h.
  Outcome load(std::string_view bank, std::string_view name) {
    // No key is queued for the pause that follows a load, so a successful load ends as
    // Outcome::Waiting with its last screen still up.
    h.keys.typeLine(bank);
    h.keys.typeLine(name);
    return h.run(loadFileCommand);
  }

  // Voice numbers count from 1 but set.voices counts from 0, so voice(5, 1) is compared with
  // voices[0].
  const VoiceRecord& voice(int bank, int number) const {
    return h.librarian.store.voice(bank, number);
  }

  // Declared first, so it is built before the members below and destroyed after them.
  ScopedWorkDir dir;
  CommandHarness h;
  // The two contents have different tags and seeds, so comparing a loaded voice with one of them
  // tells which file was read.
  const VoiceFileContents plain = fixtures::makeVoiceFile("P", 1, false);
  const VoiceFileContents withElements = fixtures::makeVoiceFile("E", 2, true);
};

TEST_F(FileCommandsTest, LoadBankQuestion) {
  EXPECT_EQ(h.run(loadFileCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(32, "Load File Option"));
  EXPECT_EQ(h.row(38), std::string(80, ' '));
  EXPECT_EQ(h.row(39), std::string(80, ' '));
  EXPECT_EQ(h.row(40), rowWith(1, kBankQuestion));
  // Columns count from 1, so the cursor stands at the prompt's length plus one.
  EXPECT_EQ(h.screen().cursorColumn(), static_cast<int>(kBankQuestion.size()) + 1);
  EXPECT_EQ(h.screen().fg(40, 22), 3);
}

struct BankAnswer {
  const char* typed;
  int bank;  // -1: refused
};

constexpr BankAnswer kBankAnswers[] = {
    {"0", 0}, {"19", 19}, {"7.5", 8}, {"0.5", 0}, {"-1", -1}, {"20", -1}, {"19.4", -1},
};

TEST_F(FileCommandsTest, LoadBankAnswersRoundedOrRefused) {
  for (const BankAnswer& answer : kBankAnswers) {
    CommandHarness run;
    // None of the refused answers could select bank 3, so finding it still current shows that a
    // refusal leaves the bank alone.
    run.librarian.currentBank = 3;
    run.keys.typeLine(answer.typed);
    if (answer.bank < 0) {
      run.keys.pressOther();
      EXPECT_EQ(run.run(loadFileCommand), Outcome::Returned) << answer.typed;
      EXPECT_EQ(run.row(41), rowWith(34, "Out of Range!")) << answer.typed;
      // A listing widens the window to start at row 1; a top still at 37 shows that the command
      // stopped before it.
      EXPECT_EQ(run.screen().windowTop(), 37) << "no listing after " << answer.typed;
      EXPECT_EQ(run.librarian.currentBank, 3);
      EXPECT_EQ(run.librarian.store.voice(0, 1), VoiceRecord{});
      continue;
    }
    run.keys.typeLine("mybank");
    // The run still waits at its pause here, yet the bank and its voices are already in place.
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Waiting) << answer.typed;
    EXPECT_EQ(run.librarian.currentBank, answer.bank) << answer.typed;
    EXPECT_EQ(run.librarian.store.voice(answer.bank, 1), plain.set.voices[0]) << answer.typed;
  }
}

TEST_F(FileCommandsTest, LoadListingDirectionsAndConfirmation) {
  putFile("song1.a1s", fixtures::songFileBytes(fixtures::makeVoiceSet("S", 3), 2));
  // Its extension does not fit the listing, so it must be absent from row 2 below.
  putFile("notes.txt", {1});
  EXPECT_EQ(load("4", "mybank"), Outcome::Waiting);
  EXPECT_EQ(h.screen().windowTop(), 1);
  EXPECT_EQ(h.screen().windowBottom(), 43);
  EXPECT_EQ(h.row(1), std::string(80, ' '));
  // Names stand in columns of 16, so three names fill 48 characters and the other 32 stay blank.
  EXPECT_EQ(h.row(2).substr(0, 48), "ELEMENTS.A1V    mybank.a1v      song1.a1s       ");
  EXPECT_EQ(h.row(2).substr(48), std::string(32, ' '));
  EXPECT_EQ(h.screen().fg(2, 1), 12);
  // The amount of free space differs between machines, so just the wording is looked for.
  EXPECT_NE(h.row(3).find("bytes free"), std::string::npos);
  EXPECT_EQ(h.row(4), std::string(80, ' '));
  EXPECT_EQ(h.row(5), rowWith(18, "Enter File Name to load a file Listed above."));
  EXPECT_EQ(h.screen().fg(5, 18), 3);
  EXPECT_EQ(h.row(6), std::string(80, ' '));
  EXPECT_EQ(h.row(7), rowWith(20, "To load from another disk or Directory,"));
  EXPECT_EQ(h.row(8),
            rowWith(9, "enter the Path and File Name (Example: C:\\W5FILES\\MYFILE.A1V)."));
  EXPECT_EQ(h.row(9), std::string(80, ' '));
  EXPECT_EQ(h.row(10), rowWith(1, kFileQuestion + "mybank"));
  EXPECT_EQ(h.screen().fg(10, 21), 12);
  EXPECT_EQ(h.row(11), std::string(80, ' '));
  // The bank number is printed two wide, which gives the second blank before the 4.
  EXPECT_EQ(h.row(12), rowWith(1, "                         File Loaded to Bank  4 !"));
  EXPECT_EQ(h.screen().fg(12, 26), 3);
  EXPECT_EQ(h.row(13), std::string(80, ' '));
  EXPECT_EQ(h.row(14), rowWith(26, "Press Any Key to Continue..."));
  EXPECT_EQ(h.librarian.currentBank, 4);
  // The store keeps a name in capitals and padded to 12 characters: MYBANK.A1V has 10, so two
  // blanks follow.
  EXPECT_EQ(h.librarian.store.fileName(4), "MYBANK.A1V  ");
  EXPECT_EQ(h.librarian.store.savedFlag(4), true);
}

TEST_F(FileCommandsTest, LoadNameKeepsItsExtensionOrGetsA1V) {
  putFile("song1.a1s", fixtures::songFileBytes(fixtures::makeVoiceSet("S", 3), 2));
  // The folder name has a dot of its own. The extension must be looked for in the last part of the
  // path, or "w5.dir/mybank" would count as having one and would not get .A1V.
  fs::create_directory("W5.DIR");
  putFile("W5.DIR/MYBANK.A1V", fixtures::voiceFileBytes(withElements));
  const struct {
    const char* typed;
    // The stored name is the last 12 characters of the path in capitals. "w5.dir/mybank.A1V" has
    // 17, so the first five drop off and "R/MYBANK.A1V" remains.
    const char* fileName;
    // Voice 1 of the expected file. The working folder also has a mybank.a1v with other voices, so
    // this shows that the folder part was followed.
    VoiceRecord first;
  } cases[] = {
      {"song1.a1s", "SONG1.A1S   ", fixtures::makeVoiceSet("S", 3).voices[0]},
      {"w5.dir/mybank", "R/MYBANK.A1V", withElements.set.voices[0]},
  };
  for (const auto& c : cases) {
    CommandHarness run;
    run.keys.typeLine("2");
    run.keys.typeLine(c.typed);
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Waiting) << c.typed;
    EXPECT_EQ(run.librarian.store.fileName(2), c.fileName) << c.typed;
    EXPECT_EQ(run.librarian.store.voice(2, 1), c.first) << c.typed;
  }
}

TEST_F(FileCommandsTest, FileNameAnswersCompleteWithTab) {
  fs::create_directory("Disk");
  putFile("Disk/other.a1v", fixtures::voiceFileBytes(withElements));
  h.keys.typeLine("3");
  // Tab fills in the rest of the name as the disk spells it, extension included, so the question
  // row below ends in "mybank.a1v".
  h.keys.type("myb\t");
  h.keys.pressEnter();
  EXPECT_EQ(h.run(loadFileCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(10), rowWith(1, kFileQuestion + "mybank.a1v"));
  EXPECT_EQ(h.librarian.store.voice(3, 1), plain.set.voices[0]);

  CommandHarness full;
  // An empty short name switches the write command to its full path form.
  full.keys.pressEnter();
  // The first Tab turns "d" into the folder Disk, and the second completes "o" inside it to
  // other.a1v.
  full.keys.type("d\to\t");
  full.keys.pressEnter();
  full.keys.pressOther();
  EXPECT_EQ(full.run(writeFileCommand), Outcome::Returned);
  // The file began with elements, and this harness has loaded none, so the shorter size without
  // elements proves that it was overwritten.
  EXPECT_EQ(fs::file_size("Disk/other.a1v"), 36864u) << "written over the completed path";
}

TEST_F(FileCommandsTest, LoadEmptyOrMissingNameIsFileNotFound) {
  for (const char* typed : {"", "nosuch"}) {
    CommandHarness run;
    run.keys.typeLine("1");
    run.keys.typeLine(typed);
    run.keys.pressOther();
    // A file that is not found ends as Abandoned, whereas an unrecognised file ends as Returned.
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Abandoned) << typed;
    EXPECT_EQ(run.row(11), std::string(80, ' ')) << typed;
    EXPECT_EQ(run.row(12), rowWith(32, "File Not Found!")) << typed;
    EXPECT_EQ(run.screen().fg(12, 32), 12);
    // Bank 1 was accepted as the answer, but the current bank moves only once a file has been
    // loaded.
    EXPECT_EQ(run.librarian.currentBank, 0);
    EXPECT_EQ(run.librarian.store.voice(1, 1), VoiceRecord{});
  }
}

TEST_F(FileCommandsTest, LoadNotRecognisedShowsOnlyTheLoadersMessage) {
  // The extension is right but the content is not, so the refusal has to come from the loader
  // reading the bytes.
  putFile("JUNK.A1V", {'#', 'a', '0', '1', '4', '7', 'v', 'c', 'e'});
  h.librarian.currentBank = 6;
  h.keys.typeLine("2");
  h.keys.typeLine("junk");
  h.keys.pressOther();
  EXPECT_EQ(h.run(loadFileCommand), Outcome::Returned);
  EXPECT_EQ(h.row(11), rowWith(1, "Not a Voice, Song/Voice, or All File.  Can't Load..."));
  // The success message could stand on another row after a refusal, so the rest of the window is
  // searched for it.
  for (int r = 12; r <= 43; ++r) {
    EXPECT_EQ(h.row(r).find("File Loaded"), std::string::npos) << r;
  }
  EXPECT_EQ(h.librarian.currentBank, 6);
}

TEST_F(FileCommandsTest, LoadWithNothingListedStillAsksAndLoadsFromAnotherFolder) {
  fs::create_directory("other");
  // With both fixture files out of the working folder, nothing there matches the listing.
  fs::rename("mybank.a1v", "other/mybank.a1v");
  fs::remove("ELEMENTS.A1V");
  EXPECT_EQ(load("3", "other/mybank"), Outcome::Waiting);
  EXPECT_EQ(h.row(2), std::string(80, ' '));
  // Without a names row and a free space row the text moves up by two: this line stands on row 3
  // instead of 5, and the file question on row 8 instead of 10.
  EXPECT_EQ(h.row(3), rowWith(18, "Enter File Name to load a file Listed above."));
  EXPECT_EQ(h.row(8), rowWith(1, kFileQuestion + "other/mybank"));
  EXPECT_EQ(h.row(10), rowWith(1, "                         File Loaded to Bank  3 !"));
  EXPECT_EQ(h.librarian.store.voice(3, 128), plain.set.voices[127]);
}

// Twelve blanks and 39 characters of question fill columns 1 to 51, so the eight-character field
// covers 52 to 59 and .A1V starts at 60. The cursor and colour checks below rely on those columns.
const std::string kNameRow =
    "            Enter File Name (8 characters Max) - ? " + std::string(8, ' ') + ".A1V";

TEST_F(FileCommandsTest, WriteFirstScreen) {
  EXPECT_EQ(h.run(writeFileCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(1, "                       Save Voice File Option"));
  EXPECT_EQ(h.row(38), rowWith(1, "                 Current Displayed Bank will be saved!"));
  EXPECT_EQ(h.row(39), std::string(80, ' '));
  EXPECT_EQ(h.row(40), rowWith(1, kNameRow));
  EXPECT_EQ(h.row(41), rowWith(1, "                 Or press <ENTER> to enter full Path"));
  EXPECT_EQ(h.screen().fg(40, 13), 3);
  EXPECT_EQ(h.screen().fg(40, 50), 15);
  EXPECT_EQ(h.screen().fg(40, 60), 15);
  EXPECT_EQ(h.screen().cursorRow(), 40);
  EXPECT_EQ(h.screen().cursorColumn(), 52);
}

TEST_F(FileCommandsTest, WriteShortNameRecordedBeforeThePause) {
  h.librarian.currentBank = 7;
  // Marking the bank as changed first makes the saved flag checked afterwards a result of the
  // write.
  h.librarian.store.markChanged(7);
  h.keys.typeLine("mybank");
  EXPECT_EQ(h.run(writeFileCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), std::string(80, ' '));
  EXPECT_EQ(h.row(39), rowWith(18, "All Done Writing - Press Any Key to continue"));
  EXPECT_EQ(h.row(40), std::string(80, ' '));
  EXPECT_EQ(h.row(41), rowWith(26, "Press Any Key to Continue..."));
  // The file is written: the bank says so while the pause still waits.
  EXPECT_EQ(h.librarian.store.fileName(7), "MYBANK.A1V  ");
  EXPECT_EQ(h.librarian.store.savedFlag(7), true);
  // The file of that name in another case is the one written.
  EXPECT_EQ(fs::file_size("mybank.a1v"), 36864u);
  EXPECT_FALSE(fs::exists("MYBANK.A1V"));

  CommandHarness cut;
  cut.librarian.currentBank = 7;
  cut.librarian.store.markChanged(7);
  // The field takes eight characters, so "ij" is dropped and the stored name fills its 12
  // characters without padding.
  cut.keys.typeLine("abcdefghij");
  cut.keys.pressOther();
  EXPECT_EQ(cut.run(writeFileCommand), Outcome::Returned);
  EXPECT_EQ(cut.librarian.store.fileName(7), "ABCDEFGH.A1V");
  EXPECT_EQ(cut.librarian.store.savedFlag(7), true);
  EXPECT_EQ(fs::file_size("ABCDEFGH.A1V"), 36864u);
}

TEST_F(FileCommandsTest, CtrlCAtTheAllDonePauseLeavesTheBankSavedUnderItsNewName) {
  h.librarian.currentBank = 3;
  h.librarian.store.setFileName(3, "OLD.A1V");
  h.librarian.store.markChanged(3);
  h.keys.typeLine("written");
  // The typed line is used up by the name question, so the interrupt reaches the pause after the
  // file has been written.
  h.keys.press(Key{Key::Kind::Interrupt, 0});
  EXPECT_EQ(h.run(writeFileCommand), Outcome::Interrupted);
  EXPECT_EQ(h.row(39), rowWith(18, "All Done Writing - Press Any Key to continue"));
  EXPECT_EQ(h.librarian.store.fileName(3), "WRITTEN.A1V ");
  EXPECT_EQ(h.librarian.store.savedFlag(3), true);
  EXPECT_FALSE(h.librarian.store.anyBankUnsaved()) << "leaving asks nothing";
  EXPECT_EQ(fs::file_size("WRITTEN.A1V"), 36864u);
}

TEST_F(FileCommandsTest, WriteElementsQuestionOnlyWhenElementsWereLoaded) {
  // Sets the kept elements directly, which raises the question without loading a file first.
  const auto keepElements = [this](Librarian& librarian) {
    librarian.kept.elements = *withElements.elements;
    librarian.kept.elementsLoaded = true;
  };
  // Just the answer "y" gives the long file here; "yes" counts as a no, like "n" and an empty
  // answer.
  const struct {
    const char* answer;
    std::size_t size;
  } cases[] = {{"y", 53248}, {"n", 36864}, {"", 36864}, {"yes", 36864}};
  for (const auto& c : cases) {
    CommandHarness run;
    keepElements(run.librarian);
    run.keys.typeLine("out");
    run.keys.typeLine(c.answer);
    run.keys.pressOther();
    EXPECT_EQ(run.run(writeFileCommand), Outcome::Returned) << c.answer;
    const Bytes bytes = fileBytes("OUT.A1V");
    // Stops the test on a wrong size, because the comparison below steps back from the end by a
    // fixed number of bytes.
    ASSERT_EQ(bytes.size(), c.size) << c.answer;
    // Both tails start at byte 36512: 53248 - 16736 and 36864 - 352. Without the elements, the
    // file ends with the 352 bytes of elementsHead kept by the librarian.
    const std::size_t tail = c.size == 53248 ? 16736 : 352;
    const std::uint8_t* kept =
        c.size == 53248 ? withElements.elements->data() : run.librarian.kept.elementsHead.data();
    EXPECT_TRUE(std::equal(bytes.end() - static_cast<std::ptrdiff_t>(tail), bytes.end(), kept))
        << c.answer;
  }
  keepElements(h.librarian);
  h.keys.typeLine("out");
  EXPECT_EQ(h.run(writeFileCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(40), rowWith(20, "Internal Elements were loaded previously."));
  EXPECT_EQ(h.row(41), rowWith(12, "Do you want to include these elements in the output file?"));
  EXPECT_EQ(h.screen().cursorColumn(), 70);

  // No elements were loaded here, so the name leads straight to the write with no question
  // between.
  CommandHarness never;
  never.keys.typeLine("out");
  EXPECT_EQ(never.run(writeFileCommand), Outcome::Waiting);
  EXPECT_EQ(never.row(39), rowWith(18, "All Done Writing - Press Any Key to continue"));
}

TEST_F(FileCommandsTest, WriteFullPathFormAsTyped) {
  fs::create_directory("sub");
  h.keys.pressEnter();
  EXPECT_EQ(h.run(writeFileCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(1, "                       Save Voice File Option"));
  EXPECT_EQ(h.row(38), rowWith(1, "                Current Displayed Bank will be saved!"));
  EXPECT_EQ(h.row(39), std::string(80, ' '));
  EXPECT_EQ(h.row(40),
            rowWith(1, "         Enter full Path and File Name (Include Extension .A1V)"));
  EXPECT_EQ(h.row(41), rowWith(1, "                  Example : C:\\W5FILES\\NEWFILE.A1V"));
  EXPECT_EQ(h.screen().fg(40, 10), 3);
  EXPECT_EQ(h.screen().fg(41, 19), 15);
  EXPECT_EQ(h.screen().cursorRow(), 42);
  EXPECT_EQ(h.screen().cursorColumn(), 23);

  CommandHarness run;
  run.librarian.currentBank = 2;
  run.keys.pressEnter();
  // The full path form writes the name as typed, with its case and length. The stored name is
  // again the last 12 characters in capitals, here "GER-NAME.A1V".
  run.keys.typeLine("sub/Longer-Name.a1v");
  run.keys.pressOther();
  EXPECT_EQ(run.run(writeFileCommand), Outcome::Returned);
  EXPECT_EQ(fs::file_size("sub/Longer-Name.a1v"), 36864u);
  EXPECT_EQ(run.librarian.store.fileName(2), "GER-NAME.A1V");
}

TEST_F(FileCommandsTest, WriteFailureReportedNameAndFlagKept) {
  // A folder that does not exist and an empty path both fail when the file is written.
  for (const char* path : {"missing/BANK.A1V", ""}) {
    CommandHarness run;
    run.librarian.store.setFileName(0, "OLD.A1V");
    run.librarian.store.markChanged(0);
    run.keys.pressEnter();
    run.keys.typeLine(path);
    run.keys.pressOther();
    EXPECT_EQ(run.run(writeFileCommand), Outcome::Abandoned) << path;
    EXPECT_EQ(run.row(37), std::string(80, ' '));
    EXPECT_EQ(run.row(38),
              rowWith(8, "Error writing Destination File - Disk Full or Invalid path/file."));
    // The old name, padded to 12 characters, and the unsaved flag must survive, or the user would
    // believe the changes were on disk.
    EXPECT_EQ(run.librarian.store.fileName(0), "OLD.A1V     ");
    EXPECT_EQ(run.librarian.store.savedFlag(0), false);
  }
}

TEST_F(FileCommandsTest, LoadThenWriteUnchangedIsAByteCopy) {
  h.keys.typeLine("0");
  h.keys.typeLine("mybank");
  h.keys.pressOther();
  ASSERT_EQ(h.run(loadFileCommand), Outcome::Returned);
  // Loading leaves the window at rows 1 to 43, so it is set back to 37 to 42 before the write
  // command draws in it.
  h.console.setTextWindow(37, 42);
  h.keys.typeLine("copy");
  h.keys.pressOther();
  ASSERT_EQ(h.run(writeFileCommand), Outcome::Returned);
  EXPECT_EQ(fileBytes("COPY.A1V"), fileBytes("mybank.a1v"));
}

TEST_F(FileCommandsTest, HeaderAndKitsOfTheLastVoiceFileWhateverBankIsWritten) {
  h.keys.typeLine("0");
  h.keys.typeLine("mybank");
  h.keys.pressOther();
  ASSERT_EQ(h.run(loadFileCommand), Outcome::Returned);
  h.librarian.currentBank = 5;
  // Gives bank 5 a voice unlike those loaded into bank 0, so the voices written can be traced to
  // their bank.
  setVoiceName(h.librarian.store.voice(5, 1), "BANK FIVE");
  h.console.setTextWindow(37, 42);
  h.keys.typeLine("five");
  h.keys.pressOther();
  ASSERT_EQ(h.run(writeFileCommand), Outcome::Returned);
  const VoiceFileContents written = parseVoiceFile(fileBytes("FIVE.A1V"));
  // Header, drum kits and elementsHead come from the last file loaded, although that went into
  // bank 0; the voices come from bank 5.
  EXPECT_EQ(written.header, plain.header);
  EXPECT_EQ(written.set.drumKits, plain.set.drumKits);
  EXPECT_EQ(written.elementsHead, plain.elementsHead);
  EXPECT_EQ(written.set.voices[0], voice(5, 1));
  EXPECT_EQ(written.set.voices[1], voice(5, 2));
  EXPECT_EQ(h.librarian.store.fileName(5), "FIVE.A1V    ");
}

}  // namespace
}  // namespace zem::test
