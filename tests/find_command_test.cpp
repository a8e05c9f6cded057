// Find: the catalogue's hits on the whole screen, a hit copied into the bank on show.
#include "commands/find_command.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/voice_hashes.h"
#include "commands/find_filters.h"
#include "commands/mark_command.h"
#include "shell/menu_entry.h"
#include "support/librarian_state.h"
#include "support/scoped_variable.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"
#include "text/text_forms.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::rowWith;

const Key kEsc{Key::Kind::Escape, 0};

// A row with the text centred on it, as a message stands.
std::string centred(std::string_view text) {
  return rowWith(centreColumn(text), text);
}

// A voice set whose voices are named "<tag> <n>", but for the names given.
VoiceSetContents namedSet(std::string_view tag, std::uint32_t seed,
                          const std::map<int, std::string>& names) {
  // The seed decides the rest of each voice, so the same arguments rebuild the same set. Tests use
  // this to compute what a file must hold without reading it.
  VoiceSetContents set = fixtures::makeVoiceSet(tag, seed);
  for (int n = 1; n <= kVoicesPerBank; ++n) {
    const auto named = names.find(n);
    // Map keys are voice numbers from 1, array positions start at 0: {9, "lead pad"} names
    // voices[8], and voices[9] gets the tag followed by 10.
    setVoiceName(set.voices[static_cast<std::size_t>(n - 1)],
                 named != names.end() ? named->second : std::string(tag) + " " + std::to_string(n));
  }
  return set;
}

std::vector<std::uint8_t> voiceFile(std::string_view tag, std::uint32_t seed,
                                    const std::map<int, std::string>& names) {
  VoiceFileContents file = fixtures::makeVoiceFile(tag, seed, false);
  // Just the voice set is replaced; the other parts stay as makeVoiceFile built them.
  file.set = namedSet(tag, seed, names);
  return fixtures::voiceFileBytes(file);
}

// A name column of 48: a longer path keeps its end.
std::string fileColumn(const std::string& shown) {
  if (shown.size() <= 48) return shown + std::string(48 - shown.size(), ' ');
  // Three dots and the last 45 characters make 48 again, so the columns to the right do not shift.
  return "..." + shown.substr(shown.size() - 45);
}

// A hit row as the listing shows it: number, name, category, file, set, voice.
std::string hitRow(int number, const std::string& name, const std::string& category,
                   const std::string& file, const std::string& set, int voice) {
  // The number is set right in four columns: three blanks before 5, two before 40, one before 200.
  // The name may have at most 10 characters and the set at most 3, because the padding is computed
  // as an unsigned difference.
  std::string row = std::string(number < 10    ? 3
                                : number < 100 ? 2
                                               : 1,
                                ' ') +
                    std::to_string(number) + "  " + name + std::string(10 - name.size(), ' ') +
                    "  " + category + "  " + fileColumn(file) + " " +
                    std::string(3 - set.size(), ' ') + set + " ";
  const std::string v = std::to_string(voice);
  return row + std::string(5 - v.size(), ' ') + v;
}

// The fixtures' voice n has category n - 1 over the 21 categories.
std::string categoryOf(int n) {
  return categoryCode((n - 1) % kCategoryCount);
}

// The bank the tests show, whose flag makeEveryPieceDistinct leaves at "Y".
constexpr int kBank = 3;

// A collection in the working folder and its catalogue in the data folder the test names:
// "lead" is in five names, in a voice file, an all file's second set and a file inside an image.
class FindTest : public ::testing::Test {
 protected:
  // Members are ready before this body runs, so the paths are already set. Each file is built from
  // its own seed, which keeps the sounds of the different files apart.
  FindTest() {
    fs::create_directories(collection / "sub");
    test::putFile(leads, voiceFile("A", 1, {{3, "Lead One"}, {40, "Brass LEAD"}}));
    const std::vector<VoiceSetContents> sets = {namedSet("S", 2, {}),
                                                namedSet("T", 3, {{9, "lead pad"}})};
    test::putFile(collection / "sub" / "SETS.A1A", fixtures::allFileBytes(sets));
    // The folder entry SUB comes first, and the file entry then names it as its parent.
    const std::vector<fixtures::FloppyEntry> entries = {
        {"", "SUB", {}, {}, true},
        {"SUB", "LEAD.A1V", {}, voiceFile("I", 4, {{1, "Leader"}, {128, "mislead"}})}};
    test::putFile(collection / "DSKA0000.IMG",
                  fixtures::buildFloppy(fixtures::kFloppy1440K, entries));
  }

  void scan() {
    fs::create_directories(cataloguePath.parent_path());
    auto catalogue = Catalogue::open(cataloguePath, Catalogue::Access::ReadWrite);
    ASSERT_TRUE(catalogue) << catalogue.error().line;
    const auto summary = catalogue->scan(ScanRequest{{collection.string()}});
    ASSERT_TRUE(summary) << summary.error().line;
    // A file the scan could not read would otherwise show up later as a puzzling shortage of hits.
    ASSERT_TRUE(summary->unreadable.empty());
  }

  // The command on a harness of its own, with the lines typed; bank 3 on show.
  Outcome find(test::CommandHarness& h, const std::vector<std::string>& lines) {
    // The number of lines decides how far the command gets: none stops at the first question,
    // three carry a copy through. An empty line answers a question with Enter alone.
    h.librarian.currentBank = kBank;
    for (const std::string& line : lines) h.keys.typeLine(line);
    return h.run(findCommand);
  }

  static std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    return readWholeFile(path, std::size_t{1} << 20).bytes;
  }

  // The marks the catalogue holds for a voice's sound.
  SoundMarks marksOf(const VoiceRecord& voice) const {
    auto catalogue = Catalogue::open(cataloguePath, Catalogue::Access::ReadOnly);
    // Marks are looked up by the hash of the sound, so any copy of the voice leads to them,
    // whichever file or bank it sits in. Call scan() first, since the catalogue has to exist here.
    const std::uint64_t hash = soundHash(voice);
    return catalogue->marksOf(std::span(&hash, 1))->front();
  }

  Outcome mark(test::CommandHarness& h, const std::vector<std::string>& lines) {
    h.librarian.currentBank = kBank;
    for (const std::string& line : lines) h.keys.typeLine(line);
    return h.run(markCommand);
  }

  // Reads the disk at the moment of the call, so after a test rewrites the file this returns the
  // new voice. The number counts from 1.
  static VoiceRecord voiceInFile(const fs::path& path, int n) {
    return parseVoiceFile(bytesOf(path)).set.voices[static_cast<std::size_t>(n - 1)];
  }

  // The order of these members matters, since each path is built from one declared above it and
  // initialisation follows the order of declaration.
  test::ScopedWorkDir dir;
  fs::path collection = dir.path() / "coll";
  fs::path leads = collection / "LEADS.A1V";
  fs::path data = dir.path() / "data";
  fs::path cataloguePath = data / "zembrava" / "catalogue.sqlite";
  // Sends the command's search for its catalogue to this folder, where scan() puts it. It is set
  // while the fixture is built, before a test creates its harness.
  test::ScopedVariable dataHome{"XDG_DATA_HOME", data.string()};
};

TEST_F(FindTest, AsksForAPartOfTheName) {
  scan();
  test::CommandHarness h;
  EXPECT_EQ(find(h, {}), Outcome::Waiting);
  EXPECT_EQ(h.row(37), centred("Find Voice in Catalogue"));
  EXPECT_EQ(h.row(38), std::string(80, ' '));
  EXPECT_EQ(h.row(39), rowWith(1, "          Part of the Name to Find? "));
  // Ten blanks and 26 characters of question fill 36 columns, so the answer starts at column 37.
  EXPECT_EQ(h.screen().cursorColumn(), 37);
}

TEST_F(FindTest, HitsInFileSetAndPositionOrderWithTheQuestionsBelow) {
  scan();
  test::CommandHarness h;
  EXPECT_EQ(find(h, {"lead"}), Outcome::Waiting);
  // A file inside an image is shown by the path of the image followed by its path within it.
  const std::string image = (collection / "DSKA0000.IMG").string() + "/SUB/LEAD.A1V";
  const std::string sets = (collection / "sub" / "SETS.A1A").string();
  EXPECT_EQ(h.row(1), rowWith(1, " Voices with \"lead\" in their names: 5"));
  EXPECT_EQ(h.row(2), "  No  Name        Cat File" + std::string(44, ' ') + " Set Voice");
  // Hits are ordered by file path, then set, then position, not by name: the image sorts before
  // LEADS.A1V, and that before the sub folder.
  EXPECT_EQ(h.row(3), hitRow(1, "Leader", categoryOf(1), image, "", 1));
  EXPECT_EQ(h.row(4), hitRow(2, "mislead", categoryOf(128), image, "", 128));
  EXPECT_EQ(h.row(5), hitRow(3, "Lead One", categoryOf(3), leads.string(), "", 3));
  EXPECT_EQ(h.row(6), hitRow(4, "Brass LEAD", categoryOf(40), leads.string(), "", 40));
  // The set column is filled for the all file, which holds several sets, and left empty for the
  // voice files.
  EXPECT_EQ(h.row(7), hitRow(5, "lead pad", categoryOf(9), sets, "2", 9));
  for (int r = 8; r <= 36; ++r) EXPECT_EQ(h.row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(h.row(37), std::string(80, ' '));
  EXPECT_EQ(h.row(38), rowWith(28, "Hit to Copy?"));
  EXPECT_EQ(h.screen().cursorColumn(), 40);
}

TEST_F(FindTest, ShortFragmentsAndOtherCaseFindTheSameVoices) {
  scan();
  // Both halves matter here: "le" is just two letters long, and the heading must repeat the text
  // exactly as typed although the search ignores case.
  for (const char* typed : {"LEAD", "le", "Lea"}) {
    SCOPED_TRACE(typed);
    test::CommandHarness h;
    EXPECT_EQ(find(h, {typed}), Outcome::Waiting);
    EXPECT_EQ(h.row(1),
              rowWith(1, " Voices with \"" + std::string(typed) + "\" in their names: 5"));
  }
}

TEST_F(FindTest, PagesOfTwentyWithThePauseOnRow24) {
  std::map<int, std::string> names;
  // Pad n is voice 2 * n, so hit number and voice number differ and a mix-up would show: hit 20 is
  // voice 40.
  for (int n = 1; n <= 45; ++n) names[n * 2] = "Pad " + std::to_string(n);
  test::putFile(collection / "PADS.A1V", voiceFile("P", 5, names));
  scan();
  test::CommandHarness h;
  // Later pages overwrite earlier ones, so the screens have to be recorded while the command runs.
  h.keys.recordScreens();
  h.keys.typeLine("pad");
  // The 46 hits make pages of 20, 20 and 6. Two keys pass the pauses after the first two pages;
  // the last goes on to the questions.
  h.keys.pressOther();
  h.keys.pressOther();
  EXPECT_EQ(find(h, {}), Outcome::Waiting);
  const std::string pads = (collection / "PADS.A1V").string();
  const std::string sets = (collection / "sub" / "SETS.A1A").string();
  const Screen* first = h.keys.shownWith(3, "   1  Pad 1");
  // Stops here if the page was not recorded, because the pointer is used on the next lines.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(1, 1, 80), rowWith(1, " Voices with \"pad\" in their names: 46"));
  EXPECT_EQ(first->text(22, 1, 80), hitRow(20, "Pad 20", categoryOf(40), pads, "", 40));
  EXPECT_EQ(first->text(24, 1, 80), centred("Press Any Key to Continue..."));
  const Screen* second = h.keys.shownWith(3, "  21  Pad 21");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(1, 1, 80), first->text(1, 1, 80));
  EXPECT_EQ(second->text(2, 1, 80), first->text(2, 1, 80));
  EXPECT_EQ(second->text(22, 1, 80), hitRow(40, "Pad 40", categoryOf(80), pads, "", 80));
  // The last page: five Pads and the all file's "lead pad", then the questions, no pause.
  EXPECT_EQ(h.row(3), hitRow(41, "Pad 41", categoryOf(82), pads, "", 82));
  EXPECT_EQ(h.row(8), hitRow(46, "lead pad", categoryOf(9), sets, "2", 9));
  EXPECT_EQ(h.row(9), std::string(80, ' '));
  EXPECT_EQ(h.row(24), std::string(80, ' '));
  EXPECT_EQ(h.row(38), rowWith(28, "Hit to Copy?"));
}

TEST_F(FindTest, AtMost200HitsAreListed) {
  std::map<int, std::string> names;
  // Every voice of two files matches, which makes 2 * 128 = 256 hits.
  for (int n = 1; n <= kVoicesPerBank; ++n) names[n] = "Mass " + std::to_string(n);
  test::putFile(collection / "MASS1.A1V", voiceFile("M", 6, names));
  test::putFile(collection / "MASS2.A1V", voiceFile("N", 7, names));
  scan();
  test::CommandHarness h;
  h.keys.typeLine("mass");
  // 200 listed hits fill ten pages, so there are nine pauses to pass.
  for (int page = 1; page < 10; ++page) h.keys.pressOther();
  EXPECT_EQ(find(h, {}), Outcome::Waiting);
  EXPECT_EQ(h.row(1), rowWith(1, " Voices with \"mass\" in their names: 256"));
  // MASS1 supplies hits 1 to 128, so hit 200 is voice 200 - 128 = 72 of MASS2.
  EXPECT_EQ(h.row(22).substr(0, 13), " 200  Mass 72");
  EXPECT_EQ(h.row(23), rowWith(1, "... and 56 more not shown"));
  EXPECT_EQ(h.row(38), rowWith(28, "Hit to Copy?"));
}

TEST_F(FindTest, CopiesTheHitAsItsFileHoldsItIntoTheBankOnShow) {
  scan();
  const struct {
    const char* hit;
    const char* voice;
    int target;
    VoiceRecord source;
  } cases[] = {
      {"3", "17", 17, voiceInFile(leads, 3)},
      {"4.5", "128", 128, voiceInFile(leads, 40)},  // 4.5 is hit 4, the even neighbour
      {"5", "1", 1,
       [] {
         // Builds the all file's sets again from the same seeds instead of parsing the file; the
         // hit is voice 9 of the second set, at position 8.
         const std::vector<VoiceSetContents> sets = {namedSet("S", 2, {}),
                                                     namedSet("T", 3, {{9, "lead pad"}})};
         return sets[1].voices[8];
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hit);
    test::CommandHarness h;
    // Every piece of the state gets its own value, so a change in the wrong place cannot pass
    // unnoticed in the comparison.
    test::makeEveryPieceDistinct(h.librarian);
    test::LibrarianState expected = test::stateOf(h.librarian);
    // The state holds the voices of all banks in one row: bank 3, voice 17 is 3 * 128 + 17 - 1 =
    // 400.
    expected.voices[kBank * kVoicesPerBank + c.target - 1] = c.source;
    // Besides the voice, the copy may change just this flag. The bank number below changes because
    // find() sets it, after the state was taken.
    expected.savedFlags[kBank] = 'N';
    expected.currentBank = kBank;
    EXPECT_EQ(find(h, {"lead", c.hit, c.voice}), Outcome::Returned);
    EXPECT_EQ(h.librarian.store.voice(kBank, c.target), c.source);
    EXPECT_TRUE(test::stateOf(h.librarian) == expected) << "nothing else changes";
  }
}

TEST_F(FindTest, TheVoiceInsideAnImageIsFetchedFromIt) {
  scan();
  test::CommandHarness h;
  EXPECT_EQ(find(h, {"mislead", "1", "5"}), Outcome::Returned);
  VoiceFileContents file = fixtures::makeVoiceFile("I", 4, false);
  file.set = namedSet("I", 4, {{1, "Leader"}, {128, "mislead"}});
  // The search for "mislead" has one hit, voice 128 of the file in the image, which is position
  // 127 of the rebuilt set.
  EXPECT_EQ(h.librarian.store.voice(kBank, 5), file.set.voices[127]);
}

TEST_F(FindTest, RefusedNumbersChangeNothing) {
  scan();
  // Ranges are checked before rounding: 0.9 would round to 1 and 128.1 to 128, yet both are
  // refused. There are five hits, so 5.6 is too high. The cases with two answers pass the hit
  // question and fail at the voice question.
  const std::vector<std::vector<std::string>> cases = {{"0.9"},    {"5.6"},        {"-1"},
                                                       {"1", "0"}, {"1", "128.1"}, {"2", "-3"}};
  for (const std::vector<std::string>& answers : cases) {
    SCOPED_TRACE(answers.front() + (answers.size() > 1 ? " " + answers.back() : ""));
    test::CommandHarness h;
    test::makeEveryPieceDistinct(h.librarian);
    const test::LibrarianState before = test::stateOf(h.librarian);
    std::vector<std::string> lines = {"lead"};
    lines.insert(lines.end(), answers.begin(), answers.end());
    EXPECT_EQ(find(h, lines), Outcome::Waiting);
    // Each answered question pushes the message down a row: row 40 after one answer, row 41 after
    // two.
    const int row = 39 + static_cast<int>(answers.size());
    EXPECT_EQ(h.row(row), centred("That doesn't look quite right to me...Try that again."));
    EXPECT_EQ(h.row(row + 1), centred("Press Any Key to Continue..."));
    test::LibrarianState after = test::stateOf(h.librarian);
    // find() itself puts bank 3 on show after this state was taken, so that difference is removed
    // before comparing.
    after.currentBank = before.currentBank;
    EXPECT_TRUE(after == before);
  }
}

TEST_F(FindTest, AFileChangedOrGoneSinceTheScanCopiesNothing) {
  scan();
  // One sound byte of "Brass LEAD" changes, size and all else staying.
  std::vector<std::uint8_t> bytes = bytesOf(leads);
  VoiceFileContents contents = parseVoiceFile(bytes);
  // Inverting the bits always alters the byte. The file keeps its size, so the change can be
  // noticed only by comparing the voice's content with what the catalogue recorded.
  contents.set.voices[39][100] ^= 0xFF;
  test::putFile(leads, fixtures::voiceFileBytes(contents));
  ASSERT_EQ(bytesOf(leads).size(), bytes.size());
  {
    test::CommandHarness h;
    test::makeEveryPieceDistinct(h.librarian);
    const test::LibrarianState before = test::stateOf(h.librarian);
    EXPECT_EQ(find(h, {"lead", "4", "10"}), Outcome::Waiting);
    EXPECT_EQ(h.row(41),
              centred("That File has Changed since the Catalogue was made - run zemtool scan!"));
    EXPECT_EQ(h.row(42), centred("Press Any Key to Continue..."));
    test::LibrarianState after = test::stateOf(h.librarian);
    after.currentBank = before.currentBank;
    EXPECT_TRUE(after == before);
  }
  // The voices that did not change still come.
  {
    test::CommandHarness h;
    // The check is made for the chosen voice and not for the file as a whole, so an unaltered
    // voice in the same file can still be copied.
    EXPECT_EQ(find(h, {"lead", "3", "10"}), Outcome::Returned);
    EXPECT_EQ(h.librarian.store.voice(kBank, 10), voiceInFile(leads, 3));
  }
  fs::remove(leads);
  {
    test::CommandHarness h;
    test::makeEveryPieceDistinct(h.librarian);
    const test::LibrarianState before = test::stateOf(h.librarian);
    EXPECT_EQ(find(h, {"lead", "3", "10"}), Outcome::Waiting);
    EXPECT_EQ(h.row(41), centred("File Not Found!"));
    // The front of a long path gives way to the reason.
    const std::string reason = leads.string() + ": No such file or directory";
    // A row has 80 columns. A longer reason is cut to three dots and its last 77 characters, which
    // keeps the system's message at the end readable.
    EXPECT_EQ(h.row(43),
              rowWith(1, reason.size() <= 80 ? reason : "..." + reason.substr(reason.size() - 77)));
    test::LibrarianState after = test::stateOf(h.librarian);
    after.currentBank = before.currentBank;
    EXPECT_TRUE(after == before);
  }
}

TEST_F(FindTest, NoHitSaysSo) {
  scan();
  test::CommandHarness h;
  EXPECT_EQ(find(h, {"zither"}), Outcome::Waiting);
  EXPECT_EQ(h.row(40), std::string(80, ' '));
  EXPECT_EQ(h.row(41), centred("No Voice Found!"));
  EXPECT_EQ(h.row(42), centred("Press Any Key to Continue..."));
  EXPECT_TRUE(h.librarian.store.savedFlag(kBank));
}

TEST_F(FindTest, AnEmptyAnswerEndsTheCommand) {
  scan();
  test::CommandHarness h;
  EXPECT_EQ(find(h, {""}), Outcome::Returned);
  // The Enter was consumed and no further key was wanted, so the command ended without a pause.
  EXPECT_TRUE(h.keys.scriptEmpty());
  EXPECT_EQ(h.row(1), std::string(80, ' ')) << "no listing";
}

TEST_F(FindTest, WithoutACatalogueItSaysHowToMakeOne) {
  // Both cases below must end with the same advice, so the rows are checked in one place.
  const auto expectAdvice = [](test::CommandHarness& h) {
    EXPECT_EQ(h.row(37), centred("Find Voice in Catalogue"));
    EXPECT_EQ(h.row(38), std::string(80, ' '));
    EXPECT_EQ(h.row(39), centred("No Catalogue Found!"));
    EXPECT_EQ(h.row(40),
              centred("To make one, type zemtool scan in the folder of your voice files."));
    EXPECT_EQ(h.row(41), centred("Press Any Key to Continue..."));
  };
  {
    test::CommandHarness h;
    EXPECT_EQ(find(h, {}), Outcome::Waiting);
    expectAdvice(h);
    // Opening for reading must not create the folder or the database as a side effect.
    EXPECT_FALSE(fs::exists(data)) << "a look makes no catalogue";
  }
  {
    // Nowhere to look: no data folder and no home.
    test::ScopedVariable noDataHome("XDG_DATA_HOME", "relative");
    // The XDG rules accept absolute paths only, so the relative data folder counts as unset and
    // the home folder would be asked next.
    test::ScopedVariable noHome("HOME", "");
    test::CommandHarness h;
    EXPECT_EQ(find(h, {}), Outcome::Waiting);
    expectAdvice(h);
  }
}

TEST_F(FindTest, ADamagedCatalogueGivesOneLine) {
  fs::create_directories(cataloguePath.parent_path());
  std::vector<std::uint8_t> junk(8192, 0x5A);
  test::putFile(cataloguePath, junk);
  test::CommandHarness h;
  // One key is enough to end the command, which shows that the error brings a single pause. The
  // second harness gets no key, so its screen can be read at that pause.
  h.keys.pressOther();
  EXPECT_EQ(find(h, {}), Outcome::Returned);
  EXPECT_TRUE(h.keys.scriptEmpty());
  test::CommandHarness shown;
  EXPECT_EQ(find(shown, {}), Outcome::Waiting);
  EXPECT_EQ(shown.row(39), centred("Unable to Read the Catalogue!"));
  EXPECT_EQ(shown.row(40), centred("Press Any Key to Continue..."));
  // The reason, with as much of the path before it as leaves it whole.
  const std::string reason = shown.row(43);
  // The row may lose the front of a long path, and how long it is depends on the scratch folder.
  // Either the message stands alone or the end of the path comes right before it.
  EXPECT_TRUE(reason.starts_with("file is not a database") ||
              reason.find("catalogue.sqlite: file is not a database") != std::string::npos)
      << reason;
  EXPECT_EQ(shown.screen().fg(43, 1), static_cast<int>(Colour::Grey));
  EXPECT_EQ(bytesOf(cataloguePath), junk) << "left as it was";
}

TEST_F(FindTest, ACatalogueLockedByAnotherProgramGivesOneLine) {
  scan();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(cataloguePath.c_str(), &other), SQLITE_OK);
  // In SQLite's WAL mode BEGIN EXCLUSIVE by itself still lets others read; the exclusive locking
  // mode shuts out readers as well, so the command cannot open a read.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  test::CommandHarness h;
  EXPECT_EQ(find(h, {}), Outcome::Waiting);
  // Closing the connection drops the lock before the checks, so a failed check cannot leave it
  // held.
  sqlite3_close(other);
  EXPECT_EQ(h.row(39), centred("Unable to Read the Catalogue!"));
  EXPECT_EQ(h.row(40), centred("Press Any Key to Continue..."));
  EXPECT_NE(h.row(43).find("in use by another program"), std::string::npos) << h.row(43);
  EXPECT_EQ(h.row(1), std::string(80, ' ')) << "no listing";
}

TEST_F(FindTest, EscAtEveryAnswerChangesNothing) {
  scan();
  // The answers given before Esc, so that Esc falls in turn on the name, the hit and the voice
  // question.
  const std::vector<std::vector<std::string>> before = {{}, {"lead"}, {"lead", "2"}};
  for (const std::vector<std::string>& answered : before) {
    SCOPED_TRACE(answered.size());
    test::CommandHarness h;
    test::makeEveryPieceDistinct(h.librarian);
    // Set before the state is taken, so the two states can be compared as they are.
    h.librarian.currentBank = kBank;
    const test::LibrarianState state = test::stateOf(h.librarian);
    for (const std::string& line : answered) h.keys.typeLine(line);
    // Esc comes after a character has been typed, so a half-written answer has to be discarded
    // too.
    h.keys.type("1");
    h.keys.press(kEsc);
    EXPECT_EQ(h.run(findCommand), Outcome::Cancelled);
    EXPECT_TRUE(h.keys.scriptEmpty());
    EXPECT_TRUE(test::stateOf(h.librarian) == state);
  }
}

// The whole librarian: the word at the menu, one step to undo, the flag, the hint.
class FindInTheLoopTest : public FindTest {
 protected:
  // The base constructor has already written the collection, so the scan finds it. The session
  // then goes through its start-up and first turn of the loop, which leaves it at the menu.
  FindInTheLoopTest() {
    scan();
    session.passStartUp();
    EXPECT_TRUE(session.start());
    EXPECT_FALSE(session.loop());
  }
  void run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      // An empty string stands for a key pressed at a pause, not for an empty answer to a
      // question.
      if (line.empty()) {
        session.keys.pressOther();
      } else {
        session.keys.typeLine(line);
      }
    }
    EXPECT_FALSE(session.loop());
    // Back at the menu's question, so a script that is too short or too long for the command fails
    // here.
    EXPECT_EQ(session.row(42).substr(0, 47), "                         Enter Your Selection? ");
  }
  // Built after the base class members, so the data folder variable is already in force when the
  // session comes into being.
  test::Session session;
};

TEST_F(FindInTheLoopTest, OneStepThatUndoBringsBack) {
  const VoiceRecord before = session.librarian->store.voice(0, 64);
  const bool flag = session.librarian->store.savedFlag(0);
  // The menu word, the text, hit 4 and voice 64. The session shows bank 0, so the copy goes there.
  run({"F", "lead", "4", "64"});
  EXPECT_EQ(session.librarian->store.voice(0, 64), voiceInFile(leads, 40));
  EXPECT_FALSE(session.librarian->store.savedFlag(0));
  EXPECT_EQ(session.screen().text(35, 26, 13), "Brass LEAD " + categoryOf(40)) << "in the grid";
  EXPECT_EQ(session.librarian->history.undoSteps(), 1u);
  // Typed here and not through run(), because the undo message waits at a pause and the menu's
  // question is not back yet. The key from run({""}) below ends that pause.
  session.keys.typeLine("U");
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.row(38), centred("Undone: Find (bank 0)"));
  run({""});
  EXPECT_EQ(session.librarian->store.voice(0, 64), before);
  // The voice and the saved flag come back together, since the one step covers both.
  EXPECT_EQ(session.librarian->store.savedFlag(0), flag);
}

TEST_F(FindInTheLoopTest, EscAndRefusalsMakeNoStep) {
  // Hit 9 of five is refused, and the empty string passes the pause after the refusal.
  run({"F", "lead", "9", ""});
  session.keys.typeLine("F");
  session.keys.press(kEsc);
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.librarian->history.undoSteps(), 0u);
  EXPECT_EQ(session.row(43),
            rowWith(1, "U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  ? More commands"));
}

TEST(FindFilters, WordsOfTheTypedText) {
  const struct {
    std::string typed;
    std::optional<FindQuery> query;
  } cases[] = {
      {"pad fav:", FindQuery{"pad", std::nullopt, {}, {{}, true, std::nullopt}}},
      {"TAG:Pad  lead  x", FindQuery{"lead x", std::nullopt, {}, {{"pad"}, false, std::nullopt}}},
      {"cat:pf tag:a tag:b", FindQuery{"", 1, {}, {{"a", "b"}, false, std::nullopt}}},
      {" two  blanks ", FindQuery{" two  blanks ", std::nullopt, {}, {}}},  // as typed
      {"fav:x", FindQuery{"fav:x", std::nullopt, {}, {}}},
      {"tag:bad!", std::nullopt},
      {"tag:", std::nullopt},
      {"cat:Zz", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::optional<FindQuery> query = typedFindQuery(c.typed);
    ASSERT_EQ(query.has_value(), c.query.has_value());
    // Both sides are empty here, as the assertion above has established, so there is nothing to
    // compare.
    if (!query) continue;
    EXPECT_EQ(query->text, c.query->text);
    EXPECT_EQ(query->category, c.query->category);
    EXPECT_EQ(query->marks.tags, c.query->marks.tags);
    EXPECT_EQ(query->marks.favourite, c.query->marks.favourite);
  }
}

TEST_F(FindTest, FiltersInTheTextAndAStarBesideAFavourite) {
  scan();
  {
    // The marks are written straight to the catalogue after the scan, and in a scope of their own
    // so that this connection is closed before the command opens its own.
    auto catalogue = Catalogue::open(cataloguePath, Catalogue::Access::Marks);
    const VoiceRecord lead = voiceInFile(leads, 3);
    const MarkedVoice voice{soundHash(lead), "Lead One", "LEADS.A1V:3"};
    MarkChange change;
    change.favourite = true;
    change.addTags = {"solo"};
    ASSERT_TRUE(catalogue->mark(std::span(&voice, 1), change));
  }
  test::CommandHarness all;
  EXPECT_EQ(find(all, {"lead"}), Outcome::Waiting);
  // The first 20 columns run from the number to the end of the category. The star stands in column
  // 17, right after the ten columns of the name.
  EXPECT_EQ(all.row(5).substr(0, 20), "   3  Lead One  * " + categoryOf(3));
  EXPECT_EQ(all.row(6).substr(0, 20), "   4  Brass LEAD  " + categoryOf(40));
  // Filters narrow the five hits to the one marked voice. Tags match without regard to case, and
  // in the last text the voice must meet both filters and have "ONE" in its name.
  for (const char* typed : {"lead fav:", "tag:SOLO", "fav: tag:solo ONE"}) {
    SCOPED_TRACE(typed);
    test::CommandHarness h;
    EXPECT_EQ(find(h, {typed}), Outcome::Waiting);
    EXPECT_EQ(h.row(1),
              rowWith(1, " Voices with \"" + std::string(typed) + "\" in their names: 1"));
    // Position 16 counts from 0: four columns of number, two blanks and ten of name come before
    // it.
    EXPECT_EQ(h.row(3),
              hitRow(1, "Lead One", categoryOf(3), leads.string(), "", 3).replace(16, 1, "*"));
  }
  test::CommandHarness refused;
  EXPECT_EQ(find(refused, {"lead tag:no!"}), Outcome::Waiting);
  EXPECT_EQ(refused.row(41), centred("That doesn't look quite right to me...Try that again."));
}

TEST(MarkAnswers, WhatEachAnswerChanges) {
  // Each of these helpers fills in a single kind of change and leaves the rest unset, so the
  // comparison also catches an answer that sets more than it should.
  const auto tags = [](std::vector<std::string> add, std::vector<std::string> remove) {
    MarkChange change;
    change.addTags = std::move(add);
    change.removeTags = std::move(remove);
    return change;
  };
  const auto favourite = [](bool on) {
    MarkChange change;
    change.favourite = on;
    return change;
  };
  const auto rating = [](int n) {
    MarkChange change;
    change.rating = n;
    return change;
  };
  const auto note = [](std::string text) {
    MarkChange change;
    change.note = std::move(text);
    return change;
  };
  const struct {
    std::string answer;
    std::optional<MarkChange> change;
  } cases[] = {
      {"Y", favourite(true)},
      {"n", favourite(false)},
      {"t Pad -warm", tags({"pad"}, {"warm"})},
      {"TAG  a b", tags({"a", "b"}, {})},
      {"R 5", rating(5)},
      {"rating 0", rating(0)},
      {"NOTE soft  attack", note("soft  attack")},
      {"note", note("")},
      {"Note \x82t\x82", note("\xC3\xA9t\xC3\xA9")},  // code page 437 to UTF-8
      {"", std::nullopt},
      {"yes", std::nullopt},
      {"N soft", std::nullopt},
      {"T", std::nullopt},
      {"T bad!", std::nullopt},
      {"R 6", std::nullopt},
      {"R", std::nullopt},
      {"R 4.5", std::nullopt},
      {"F", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::optional<MarkChange> change = markChangeOf(c.answer);
    ASSERT_EQ(change.has_value(), c.change.has_value());
    if (!change) continue;
    EXPECT_EQ(change->addTags, c.change->addTags);
    EXPECT_EQ(change->removeTags, c.change->removeTags);
    EXPECT_EQ(change->favourite, c.change->favourite);
    EXPECT_EQ(change->rating, c.change->rating);
    EXPECT_EQ(change->note, c.change->note);
  }
}

TEST_F(FindTest, MarkWritesTheMarksOfTheVoicesSoundAndLeavesTheBankAlone) {
  scan();
  // Each call gives a new harness whose voice 5 is the same, so the marks of separate runs gather
  // on one sound in the catalogue on disk.
  const auto harness = [] {
    auto h = std::make_unique<test::CommandHarness>();
    setVoiceName(h->librarian.store.voice(kBank, 5), "Warm Pad");
    h->librarian.store.setFileName(kBank, "PADS.A1V");
    return h;
  };
  const auto hp = harness();
  test::CommandHarness& h = *hp;
  const BankVoices before = h.librarian.store.voices(kBank);
  const VoiceRecord voice = h.librarian.store.voice(kBank, 5);
  EXPECT_EQ(mark(h, {"5", "T pad warm"}), Outcome::Waiting);
  // The title scrolled away: the two questions and the marks as they now are.
  EXPECT_EQ(h.row(38),
            rowWith(centreColumn("Voice To Mark (1 - 128)?"), "Voice To Mark (1 - 128)? 5"));
  EXPECT_EQ(h.row(39), rowWith(centreColumn("Favourite (Y/N), Tag, Rating or Note?"),
                               "Favourite (Y/N), Tag, Rating or Note? T pad warm"));
  const std::string name = "Warm Pad";
  EXPECT_EQ(h.row(41), centred(name + ": tags pad warm"));
  // The answers build on one another: the voice number 5.4 rounds to 5, and removing "warm" at the
  // end leaves the tag "pad" from the first run.
  for (const auto& answers : std::vector<std::vector<std::string>>{
           {"5", "y"}, {"5.4", "R 3"}, {"5", "NOTE round and warm"}, {"5", "t -warm"}}) {
    EXPECT_EQ(mark(*harness(), answers), Outcome::Waiting) << answers[1];
  }
  const SoundMarks marks = marksOf(voice);
  EXPECT_TRUE(marks.favourite);
  EXPECT_EQ(marks.rating, 3);
  EXPECT_EQ(marks.tags, std::vector<std::string>{"pad"});
  EXPECT_EQ(marks.note, "round and warm");
  EXPECT_EQ(marks.noteName, name);
  // The note also records where it was made: the bank's file name with the voice number, then the
  // bank and voice.
  EXPECT_EQ(marks.notePlace, "PADS.A1V:5 (bank 3 voice 5)");
  EXPECT_EQ(h.librarian.store.voices(kBank), before);
  EXPECT_TRUE(h.librarian.store.savedFlag(kBank));
}

TEST_F(FindTest, MarkRefusesWrongAnswersAndNeedsACatalogue) {
  {
    test::CommandHarness h;
    EXPECT_EQ(mark(h, {}), Outcome::Waiting);
    EXPECT_EQ(h.row(39), centred("No Catalogue Found!"));
    EXPECT_FALSE(fs::exists(data)) << "marking makes no catalogue";
  }
  scan();
  // The first two are outside 1 to 128 and fail at the voice question; the third passes it and
  // fails at the second question. The refusal stands on row 41 either way.
  for (const auto& answers : std::vector<std::vector<std::string>>{{"129"}, {"0"}, {"5", "X"}}) {
    test::CommandHarness h;
    EXPECT_EQ(mark(h, answers), Outcome::Waiting);
    EXPECT_EQ(h.row(41), centred("That doesn't look quite right to me...Try that again."))
        << answers.back();
  }
  // A new harness starts with the same voices as those above, so this is the sound that a wrongly
  // accepted answer would have marked.
  const VoiceRecord voice = test::CommandHarness().librarian.store.voice(kBank, 5);
  EXPECT_TRUE(marksOf(voice).empty());
}

TEST_F(FindTest, MarkWaitsAtMostTheBusyTimeForAScanThenSaysSo) {
  scan();
  sqlite3* scanning = nullptr;
  ASSERT_EQ(sqlite3_open(cataloguePath.c_str(), &scanning), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock but lets others read, so the command can still open
  // the catalogue and ask its questions before its write is turned away.
  ASSERT_EQ(sqlite3_exec(scanning, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  test::CommandHarness h;
  EXPECT_EQ(mark(h, {"5", "y"}), Outcome::Waiting);
  // Releases the lock before the checks, the last of which opens the catalogue again and expects
  // no marks in it.
  sqlite3_exec(scanning, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(scanning);
  EXPECT_EQ(h.row(42), centred("Press Any Key to Continue..."));
  EXPECT_EQ(h.row(41), centred("Unable to Write the Catalogue!"));
  EXPECT_NE(h.row(43).find("in use by another program"), std::string::npos) << h.row(43);
  EXPECT_TRUE(marksOf(h.librarian.store.voice(kBank, 5)).empty());
}

}  // namespace
}  // namespace zem
