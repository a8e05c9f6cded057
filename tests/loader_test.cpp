/*
 * Loads voice, song and all files from a scratch directory into a librarian and checks which of
 * its pieces changed. Fixture builders make the contents, putFile writes them, and the loader runs
 * inside a command harness that supplies scripted keys and reports how the run ended. Many tests
 * take a snapshot with stateOf before the load and compare it afterwards, so a refused or failed
 * load has to leave the whole state equal. The all file tests also answer the start-bank question,
 * whose range follows from the number of sets counted in the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/load_dialogue.h"
#include "library/librarian.h"
#include "library/voice_file_format.h"
#include "support/librarian_state.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using test::putFile;

namespace fs = std::filesystem;
using fixtures::fillPattern;
using test::Outcome;

// Counts 52 characters; the tests cut the row to this length, or to 53 with the blank that
// follows.
constexpr const char* kNotRecognised = "Not a Voice, Song/Voice, or All File.  Can't Load...";

using test::stateOf;
using State = test::LibrarianState;

std::vector<std::uint8_t> textBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A librarian whose every bank, name, flag and kept piece is told apart from what a file
// brings, so that any change shows.
class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() { test::makeEveryPieceDistinct(h.librarian); }

  LoadResult load(std::string_view path, int bank, Outcome expected = Outcome::Returned) {
    // Stays CannotOpen when the loader never returns: with Outcome::Waiting the keys run out
    // inside loadFile, the assignment is not reached, and this starting value is what the caller
    // gets back.
    LoadResult result = LoadResult::CannotOpen;
    EXPECT_EQ(h.run([&](Librarian& l, Console& c) { result = loadFile(l, c, path, bank).result; }),
              expected);
    return result;
  }

  // Load File hands the loader the whole screen.
  void wholeScreen() {
    h.console.setWholeScreenWindow();
    h.console.clearScreen();
  }

  // Checks that a bank holds exactly the given set, under the given name and marked as saved. The
  // name must be passed as it is stored, padded with blanks to 12 characters. The ASSERT leaves
  // just this helper: after a wrong voice the name and flag go unchecked, but the calling test
  // continues.
  void expectBank(int bank, const VoiceSetContents& set, const std::string& fileName) {
    for (int v = 1; v <= kVoicesPerBank; ++v) {
      // The store counts voices from 1, the set from 0.
      ASSERT_EQ(h.librarian.store.voice(bank, v), set.voices[static_cast<std::size_t>(v - 1)])
          << "bank " << bank << " voice " << v;
    }
    EXPECT_EQ(h.librarian.store.fileName(bank), fileName);
    EXPECT_EQ(h.librarian.store.savedFlag(bank), true);
  }

  test::ScopedWorkDir dir;
  test::CommandHarness h;
};

TEST_F(LoaderTest, VoiceFileFillsTheBankAndKeepsItsPieces) {
  const VoiceFileContents file = fixtures::makeVoiceFile("T", 5, false);
  putFile("TEST.A1V", fixtures::voiceFileBytes(file));
  // Set beforehand because this file carries no elements: a loader that cleared the flag would be
  // caught by the comparison at the end.
  h.librarian.kept.elementsLoaded = true;
  // The snapshot is patched below with what the file should bring and then compared as a whole, so
  // a change to a piece not named here also fails the test.
  State expected = stateOf(h.librarian);

  EXPECT_EQ(load("TEST.A1V", 2), LoadResult::Loaded);
  expectBank(2, file.set, "TEST.A1V    ");
  EXPECT_EQ(h.librarian.drumKits, file.set.drumKits);
  EXPECT_EQ(h.librarian.kept.header, file.header);
  EXPECT_EQ(h.librarian.kept.elementsHead, file.elementsHead);
  EXPECT_EQ(h.librarian.currentBank, 2);
  // The rest is as it was: other banks, and the elements of an earlier file.
  for (int v = 1; v <= kVoicesPerBank; ++v) {
    // The snapshot keeps the voices of the banks in one row: bank 2 begins at 2 * kVoicesPerBank,
    // and voice 1 is its first entry.
    const auto at = static_cast<std::size_t>(2 * kVoicesPerBank + v - 1);
    expected.voices[at] = file.set.voices[static_cast<std::size_t>(v - 1)];
  }
  expected.fileNames[2] = "TEST.A1V    ";
  expected.savedFlags[2] = 'Y';
  expected.drumKits = file.set.drumKits;
  expected.header = file.header;
  expected.elementsHead = file.elementsHead;
  expected.currentBank = 2;
  EXPECT_EQ(stateOf(h.librarian), expected);
}

TEST_F(LoaderTest, ElementsStayUntilAnotherFileCarriesThem) {
  const VoiceFileContents withElements = fixtures::makeVoiceFile("E", 6, true);
  const std::vector<std::uint8_t> bytes = fixtures::voiceFileBytes(withElements);
  ASSERT_EQ(bytes.size(), 53248u);
  putFile("ELEM.A1V", bytes);
  EXPECT_EQ(load("ELEM.A1V", 0), LoadResult::Loaded);
  EXPECT_TRUE(h.librarian.kept.elementsLoaded);
  // The elements start at byte 36512 of the file. std::equal takes its length from the kept
  // elements, and the size asserted above leaves 53248 - 36512 = 16736 bytes for it to read.
  EXPECT_TRUE(std::equal(h.librarian.kept.elements.begin(), h.librarian.kept.elements.end(),
                         bytes.begin() + 36512));

  // A later file without elements replaces the header and the elements head, while the elements
  // themselves and their flag remain from the first file.
  const VoiceFileContents plain = fixtures::makeVoiceFile("P", 7, false);
  putFile("PLAIN.A1V", fixtures::voiceFileBytes(plain));
  EXPECT_EQ(load("PLAIN.A1V", 1), LoadResult::Loaded);
  EXPECT_TRUE(h.librarian.kept.elementsLoaded);
  EXPECT_EQ(h.librarian.kept.elements, *withElements.elements);
  EXPECT_EQ(h.librarian.kept.header, plain.header);
  EXPECT_EQ(h.librarian.kept.elementsHead, plain.elementsHead);
}

TEST_F(LoaderTest, ShortFilesReadZerosForWhatIsMissing) {
  const VoiceFileContents file = fixtures::makeVoiceFile("S", 8, true);
  std::vector<std::uint8_t> bytes = fixtures::voiceFileBytes(file);

  // Cuts the file just where the elements begin: the voices and drum kits are still whole, but the
  // elements head is gone as well.
  bytes.resize(36512);
  putFile("HEADLESS.A1V", bytes);
  const State before = stateOf(h.librarian);
  EXPECT_EQ(load("HEADLESS.A1V", 3), LoadResult::Loaded);
  expectBank(3, file.set, "HEADLESS.A1V");
  EXPECT_EQ(h.librarian.drumKits, file.set.drumKits);
  EXPECT_EQ(h.librarian.kept.elementsHead, ElementsHead{});
  // A missing head reads as zeros, but missing elements are neither zeroed nor marked as loaded;
  // the earlier ones stay.
  EXPECT_EQ(h.librarian.kept.elements, before.elements);
  EXPECT_FALSE(h.librarian.kept.elementsLoaded);

  // Voice 3 is cut after 10 bytes; voice 4 on lies wholly past the end.
  bytes.resize(2176 + 2 * 256 + 10);
  // Voices start at byte 2176 and take 256 bytes each, so these 2176 + 512 + 10 = 2698 bytes hold
  // voices 1 and 2 and the first ten bytes of voice 3.
  putFile("CUT.A1V", bytes);
  EXPECT_EQ(load("CUT.A1V", 3), LoadResult::Loaded);
  EXPECT_EQ(h.librarian.store.voice(3, 2), file.set.voices[1]);
  // Starts as zeros, so after the ten copied bytes the rest is what the loader has to fill in.
  VoiceRecord cut{};
  std::copy_n(file.set.voices[2].begin(), 10, cut.begin());
  EXPECT_EQ(h.librarian.store.voice(3, 3), cut);
  EXPECT_EQ(h.librarian.store.voice(3, 4), VoiceRecord{});
  EXPECT_EQ(h.librarian.store.voice(3, 128), VoiceRecord{});
  // The drum kits lie beyond the cut too, and are overwritten with zeros rather than kept from the
  // load before.
  EXPECT_EQ(h.librarian.drumKits[1], DrumKit{});
}

TEST_F(LoaderTest, IndexSectionHasNoEffect) {
  const VoiceFileContents file = fixtures::makeVoiceFile("I", 9, false);
  std::vector<std::uint8_t> bytes = fixtures::voiceFileBytes(file);
  // Overwrites bytes 128 to 2175, the stretch between the header and the first voice, and expects
  // the same voices as from the untouched file.
  fillPattern(std::span(bytes).subspan(128, 2048), 77);
  putFile("INDEX.A1V", bytes);
  EXPECT_EQ(load("INDEX.A1V", 6), LoadResult::Loaded);
  expectBank(6, file.set, "INDEX.A1V   ");
}

TEST_F(LoaderTest, NamesAreFoundWithoutRegardToCase) {
  const VoiceFileContents file = fixtures::makeVoiceFile("C", 10, false);
  fs::create_directory("Sub");
  putFile("Sub/Mixed.a1v", fixtures::voiceFileBytes(file));
  // The bank takes its name from the path as typed, not from the name on disk, and keeps its last
  // 12 characters: the 13 of "SUB/MIXED.A1V" lose their first.
  EXPECT_EQ(load("SUB/MIXED.A1V", 7), LoadResult::Loaded);
  expectBank(7, file.set, "UB/MIXED.A1V");
  // A name that is not UTF-8 (Latin-1 "é"), typed as the listing shows it.
  putFile("caf\xE9.a1v", fixtures::voiceFileBytes(file));
  EXPECT_EQ(load("CAF?.A1V", 8), LoadResult::Loaded);
  expectBank(8, file.set, "CAF?.A1V    ");
}

TEST_F(LoaderTest, FileThatCannotBeOpenedChangesAndShowsNothing) {
  fs::create_directory("FOLDER.A1V");
  const State before = stateOf(h.librarian);
  const std::string screenBefore = h.row(42);
  // A missing file, a directory and an empty path are treated alike: no message and no pause,
  // hence no key is queued.
  for (const char* path : {"MISSING.A1V", "FOLDER.A1V", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(load(path, 1), LoadResult::CannotOpen);
  }
  EXPECT_EQ(stateOf(h.librarian), before);
  // An unmoved cursor is the sign that nothing was written.
  EXPECT_EQ(h.screen().cursorRow(), 42);
  EXPECT_EQ(h.screen().cursorColumn(), 1);
  EXPECT_FALSE(fs::exists("MISSING.A1V")) << "the loader never creates a file";
}

TEST_F(LoaderTest, FilesOfAnotherKindAreRefusedAndChangeNothing) {
  std::vector<std::uint8_t> lowerMagic =
      fixtures::voiceFileBytes(fixtures::makeVoiceFile("L", 11, false));
  // Replaces just the nine characters of the magic, so their case is the one thing wrong with this
  // file.
  std::copy_n("#a0147vce", 9, lowerMagic.begin());
  std::vector<std::uint8_t> songWithoutSet = textBytes("#A0147SNG       ");
  songWithoutSet.resize(4000, 0x55);
  // Larger than any floppy disk: refused, whatever it starts with.
  std::vector<std::uint8_t> hugeVoiceFile =
      fixtures::voiceFileBytes(fixtures::makeVoiceFile("H", 12, true));
  // The contents before the padding are a valid file, which leaves the size as the one reason to
  // refuse it.
  hugeVoiceFile.resize(kLargestFileSize + 1);
  std::vector<std::uint8_t> hugeAllFile =
      fixtures::allFileBytes(std::vector{fixtures::makeVoiceSet("H", 13)});
  hugeAllFile.resize(kLargestFileSize + 1, 0x41);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"voice magic in lower case", lowerMagic},
      {"eight bytes", textBytes("#A0147VC")},
      {"empty", {}},
      {"another kind", textBytes("MThd\0\0\0\6 some song")},
      {"song file without a voice set", songWithoutSet},
      {"voice file one byte past the largest floppy", hugeVoiceFile},
      {"all file one byte past the largest floppy", hugeAllFile},
  };
  const State before = stateOf(h.librarian);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putFile("OTHER.A1V", c.bytes);
    h.console.moveCursor(42, 30);
    // The refusal ends in a pause; without this key the run would end as Waiting instead of
    // returning.
    h.keys.pressOther();
    EXPECT_EQ(load("OTHER.A1V", 2), LoadResult::NotRecognised);
    EXPECT_EQ(h.row(41).substr(0, 53), std::string(kNotRecognised) + " ");
    EXPECT_EQ(h.screen().text(42, 26, 28), std::string(28, ' ')) << "the pause took its key";
    EXPECT_TRUE(h.keys.scriptEmpty());
    // One snapshot serves all the cases, since none of them may change the state.
    EXPECT_EQ(stateOf(h.librarian), before);
  }
}

TEST_F(LoaderTest, SongFileLoadsItsFirstVoiceSetAndLeavesTheKeptPieces) {
  const VoiceSetContents set = fixtures::makeVoiceSet("G", 12);
  const VoiceSetContents second = fixtures::makeVoiceSet("H", 13);
  std::vector<std::uint8_t> bytes = fixtures::songFileBytes(set, 37);
  // A second set follows the first, so a loader that went on to it would leave the wrong voices or
  // drum kits behind.
  const std::vector<std::uint8_t> more = fixtures::voiceSetBytes(second);
  bytes.insert(bytes.end(), more.begin(), more.end());
  putFile("SONG.A1S", bytes);
  const State before = stateOf(h.librarian);

  EXPECT_EQ(load("SONG.A1S", 17), LoadResult::Loaded);
  expectBank(17, set, "SONG.A1S    ");
  EXPECT_EQ(h.librarian.drumKits, set.drumKits);
  EXPECT_EQ(h.librarian.currentBank, 17);
  // A song file brings voices and drum kits but no header, elements head or elements, so those
  // from before must remain.
  EXPECT_EQ(h.librarian.kept.header, before.header);
  EXPECT_EQ(h.librarian.kept.elementsHead, before.elementsHead);
  EXPECT_EQ(h.librarian.kept.elements, before.elements);
  EXPECT_EQ(h.row(42), std::string(80, ' ')) << "nothing shown";
}

class AllFileTest : public LoaderTest {
 protected:
  // Adds count sets to those already in the member, then writes all of them to ALL.A1A and clears
  // the screen. A test that calls it again has to empty sets first, or the file grows.
  void putAllFile(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      // The letter repeats after 26 sets but the seed does not: set 1 is 'b' with 201, set 27 is
      // 'b' with 227.
      sets.push_back(fixtures::makeVoiceSet(std::string(1, char('a' + i % 26)),
                                            static_cast<std::uint32_t>(200 + i)));
    }
    putFile("ALL.A1A", fixtures::allFileBytes(sets));
    wholeScreen();
  }
  std::vector<VoiceSetContents> sets;
};

TEST_F(AllFileTest, StartBankQuestionRefusesBanksTheSetsDoNotFit) {
  putAllFile(3);
  // Three sets fit no higher than banks 17 to 19, so 18 is the first answer out of range. With no
  // further answer queued, the load ends waiting at the repeated question.
  h.keys.typeLine("18");
  EXPECT_EQ(load("ALL.A1A", 5, Outcome::Waiting), LoadResult::CannotOpen);

  const std::string question =
      "      3 sound banks found in file...start from which bank (0 - 17)? ";
  EXPECT_EQ(h.row(35), std::string(14, ' ') + "Searching Song File for Voices...Please Wait" +
                           std::string(22, ' '));
  EXPECT_EQ(h.row(36) + h.row(37), std::string(160, ' '));
  // The refused answer stays visible on row 38, and the question is asked afresh on row 41.
  EXPECT_EQ(h.row(38), question + "18" + std::string(80 - question.size() - 2, ' '));
  EXPECT_EQ(h.row(39) + h.row(40), std::string(160, ' '));
  EXPECT_EQ(h.row(41), question + std::string(80 - question.size(), ' '));
  EXPECT_EQ(h.screen().cursorColumn(), static_cast<int>(question.size()) + 1);
}

// The message blinks once for every record; what stays on its row is the last blink: the
// blank of 51 columns (14 to 64), then the message from column 15.
TEST_F(AllFileTest, SearchMessageLeavesItsRowAsTheLastBlink) {
  putAllFile(2);
  h.console.moveCursor(35, 1);
  // Fills the row so that the columns the message and its blanking touch can be told from those
  // they leave alone.
  h.console.writeText(std::string(80, 'x'));
  h.keys.typeLine("0");
  // Recording must start before the load, because the row is read from a screen shown on the way
  // and not from the last one.
  h.keys.recordScreens();
  EXPECT_EQ(load("ALL.A1A", 0), LoadResult::Loaded);
  const Screen* counted = h.keys.shownWith(35, "Searching Song File");
  ASSERT_NE(counted, nullptr);
  // 13 untouched columns, the blank at 14, the 44 characters of the message in 15 to 58, blanks up
  // to 64 and 16 untouched columns make up the 80.
  EXPECT_EQ(counted->text(35, 1, 80), std::string(13, 'x') + " " +
                                          "Searching Song File for Voices...Please Wait" +
                                          std::string(6, ' ') + std::string(16, 'x'));
}

TEST_F(AllFileTest, SetsFillConsecutiveBanksFromTheAnswer) {
  const struct {
    std::vector<const char*> answers;
    int first;
  } cases[] = {{{"17"}, 17}, {{"16.5"}, 16}, {{"0"}, 0}, {{"-1", "18", "17.5", "3"}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers.back());
    sets.clear();
    putAllFile(3);
    // Taken anew for each case, since the case before has already changed the banks.
    const State before = stateOf(h.librarian);
    for (const char* answer : c.answers) h.keys.typeLine(answer);
    EXPECT_EQ(load("ALL.A1A", 5), LoadResult::Loaded);
    EXPECT_TRUE(h.keys.scriptEmpty());
    for (int i = 0; i < 3; ++i) expectBank(c.first + i, sets[i], "ALL.A1A     ");
    // The librarian has one group of drum kits for all banks, so the last set loaded decides it,
    // while the current bank is the first one filled.
    EXPECT_EQ(h.librarian.drumKits, sets[2].drumKits);
    EXPECT_EQ(h.librarian.currentBank, c.first);
    // Picks a bank next to the filled ones: for a start at 0 that is bank 3, just after them; for
    // 17 it is bank 16, just before.
    const int untouched = c.first == 0 ? 3 : c.first - 1;
    EXPECT_EQ(h.librarian.store.voice(untouched, 1),
              before.voices[static_cast<std::size_t>(untouched * kVoicesPerBank)]);
    EXPECT_EQ(h.librarian.kept.header, before.header);
    EXPECT_EQ(h.librarian.kept.elementsLoaded, before.elementsLoaded);
    EXPECT_EQ(h.row(24), std::string(21, ' ') + "Loading All Voices.... Please Wait..." +
                             std::string(22, ' '));
  }
}

TEST_F(AllFileTest, NoMoreSetsAreCountedThanBanksAfterBankZero) {
  putAllFile(30);
  // Of the 30 sets 19 are counted, and these fit from bank 0 or bank 1, so 2 is refused.
  h.keys.typeLine("2");
  load("ALL.A1A", 0, Outcome::Waiting);
  const std::string asked = "      19 sound banks found in file...start from which bank (0 - 1)? 2";
  EXPECT_EQ(h.row(38), asked + std::string(80 - asked.size(), ' '));

  wholeScreen();
  h.keys.typeLine("1");
  EXPECT_EQ(load("ALL.A1A", 0), LoadResult::Loaded);
  // Starting at bank 1, the 19 sets end at bank 19, the top one; sets 20 to 30 of the file are
  // left out.
  for (int i = 0; i < 19; ++i) expectBank(1 + i, sets[static_cast<std::size_t>(i)], "ALL.A1A     ");
  EXPECT_EQ(h.librarian.drumKits, sets[18].drumKits);
  EXPECT_EQ(h.librarian.currentBank, 1);
}

TEST_F(AllFileTest, OnlyWholeSetsFoundByTheLoadingSearchAreLoaded) {
  // A marker inside a set's voices is counted, but the loading search steps over the set.
  sets.push_back(fixtures::makeVoiceSet("m", 15));
  // Puts a set's marker at the start of the first voice, so the counting search finds two sets
  // where the file has one.
  std::copy_n("#A0147VCE  v1.00", 16, sets[0].voices[0].begin());
  putFile("ODD.A1A", fixtures::allFileBytes(sets));
  wholeScreen();
  const VoiceRecord bank19 = h.librarian.store.voice(19, 1);
  // 18 is the highest start for two counted sets. The one real set goes there, and bank 19, meant
  // for the second, must keep its voice.
  h.keys.typeLine("18");
  EXPECT_EQ(load("ODD.A1A", 0), LoadResult::Loaded);
  expectBank(18, sets[0], "ODD.A1A     ");
  EXPECT_EQ(h.librarian.store.voice(19, 1), bank19);
  EXPECT_EQ(h.librarian.currentBank, 18);
}

TEST_F(AllFileTest, AllFileAsLargeAsTheLargestFloppyIsCountedToItsEnd) {
  sets = {fixtures::makeVoiceSet("a", 1), fixtures::makeVoiceSet("b", 2)};
  std::vector<std::uint8_t> bytes = fixtures::allFileBytes(sets);
  sets.push_back(fixtures::makeVoiceSet("c", 3));
  const std::vector<std::uint8_t> last = fixtures::voiceSetBytes(sets.back());
  // Pads the gap so that the third set ends on the file's last byte; counting three sets shows
  // that the search reaches the end.
  bytes.resize(kLargestFileSize - last.size(), 0x41);
  bytes.insert(bytes.end(), last.begin(), last.end());
  ASSERT_EQ(bytes.size(), kLargestFileSize);
  putFile("BIG.A1A", bytes);
  wholeScreen();
  h.keys.recordScreens();
  h.keys.typeLine("4");
  EXPECT_EQ(load("BIG.A1A", 0), LoadResult::Loaded);
  for (int i = 0; i < 3; ++i) expectBank(4 + i, sets[static_cast<std::size_t>(i)], "BIG.A1A     ");
  const Screen* asked = h.keys.shownWith(38, "      3 sound banks found in file");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(
      asked->text(35, 1, 80),
      std::string(14, ' ') + "Searching Song File for Voices...Please Wait" + std::string(22, ' '));
}

TEST_F(AllFileTest, AllFileWithoutAVoiceSetIsRefused) {
  std::vector<std::uint8_t> bytes = textBytes("#A0147ALL       ");
  // Has the header of an all file but no voice set after it, so the refusal comes from the search
  // and not from the magic.
  bytes.resize(800, 0x41);
  putFile("EMPTY.A1A", bytes);
  wholeScreen();
  const State before = stateOf(h.librarian);
  h.keys.pressOther();
  EXPECT_EQ(load("EMPTY.A1A", 0), LoadResult::NotRecognised);
  EXPECT_EQ(h.row(36).substr(0, 52), kNotRecognised);
  EXPECT_EQ(h.screen().cursorRow(), 37) << "the pause stood on the next row";
  EXPECT_EQ(stateOf(h.librarian), before);
}

TEST_F(LoaderTest, ReadErrorPartWayChangesNothing) {
  putFile("ALL.A1A", fixtures::allFileBytes(std::vector{fixtures::makeVoiceSet("R", 14)}));
  putFile("TEST.A1V", fixtures::voiceFileBytes(fixtures::makeVoiceFile("R", 14, true)));
  // Takes the place of the loader's file reading and reports an I/O error after 5000 bytes. The
  // real files above still exist, so their names can be found, and the bytes already read must not
  // reach the librarian.
  const auto failing = [](const fs::path&) {
    return FileBytes{FileBytes::Status::ReadFailed, std::vector<std::uint8_t>(5000, 1),
                     std::make_error_code(std::errc::io_error)};
  };
  const State before = stateOf(h.librarian);
  for (const char* path : {"ALL.A1A", "TEST.A1V"}) {
    SCOPED_TRACE(path);
    h.keys.pressOther();
    // Calls h.run directly because the load gives no LoadResult here: it abandons the command
    // after showing the reason and pausing.
    EXPECT_EQ(h.run([&](Librarian& l, Console& c) { loadFile(l, c, path, 3, failing); }),
              Outcome::Abandoned);
    EXPECT_EQ(h.screen().text(41, 31, 18), "Operation aborted!");
    EXPECT_EQ(h.row(43), test::rowWith(1, std::string(path) + ": Input/output error"));
    EXPECT_EQ(h.screen().fg(43, 1), static_cast<int>(Colour::Grey));
    EXPECT_TRUE(h.keys.scriptEmpty()) << "after the pause";
    EXPECT_EQ(stateOf(h.librarian), before);
  }
}

}  // namespace
}  // namespace zem
