// Find Similar: the catalogue's near-copies of a voice of the bank on show, listed as Find
// lists its hits with their differences, one copied into the bank.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "commands/find_command.h"
#include "support/librarian_state.h"
#include "support/scoped_variable.h"
#include "support/session.h"
#include "support/test_files.h"
#include "testing/fixture_builders.h"
#include "text/text_forms.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::rowWith;

// The bank on show in these tests. The asked voice goes in as its voice 6, the number typed at the
// first question.
constexpr int kBank = 3;
// Questions start in column 28, so a prompt row is 27 blanks, the question and then whatever was
// typed.
const std::string kIndent(27, ' ');

// The column comes from centreColumn, so an expected row follows the program's own centring.
std::string centred(std::string_view text) {
  return rowWith(centreColumn(text), text);
}

// The voice with the sound bytes at the offsets changed, and another name.
VoiceRecord changed(VoiceRecord voice, const std::vector<std::size_t>& offsets) {
  // XOR with a nonzero value is sure to alter the byte, so the difference equals the number of
  // offsets given. An offset listed twice would be changed back. Offsets count from kSoundStart.
  for (const std::size_t offset : offsets) voice[kSoundStart + offset] ^= 0x11;
  // The new name must not count as a difference: a voice changed at no offset is still expected at
  // 0.
  setVoiceName(voice, "Near");
  return voice;
}

// NEAR.A1V in the catalogue: voice 1 is the asked voice with 3 bytes changed, voice 2 with 9,
// voice 5 its very sound under another name; the rest are far from it.
class FindSimilarTest : public ::testing::Test {
 protected:
  // The members below are built before this body runs. The voice file must be on disk before the
  // scan, and the catalogue's folder must exist before the catalogue is opened in it. The local
  // catalogue is gone by the time a test runs the command.
  FindSimilarTest() {
    fs::create_directories(collection);
    VoiceFileContents file = fixtures::makeVoiceFile("N", 21, false);
    file.set.voices[0] = changed(asked, {0, 100, 244});
    // Nine bytes is one more than the default limit of 8, so this copy appears only when a larger
    // limit is typed.
    file.set.voices[1] = changed(asked, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    file.set.voices[4] = changed(asked, {});
    test::putFile(nearFile, fixtures::voiceFileBytes(file));
    fs::create_directories(cataloguePath.parent_path());
    auto catalogue = Catalogue::open(cataloguePath, Catalogue::Access::ReadWrite);
    // ASSERT_TRUE cannot be used in a constructor, because it returns from the function. The &&
    // keeps scan from being called when the open failed.
    EXPECT_TRUE(catalogue && catalogue->scan(ScanRequest{{collection.string()}}));
    h.librarian.currentBank = kBank;
    h.librarian.store.voice(kBank, 6) = asked;
  }

  // The answers are queued before the command starts. Outcome::Waiting then means that it used
  // them up and stands at a question or a pause.
  Outcome findSimilar(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) h.keys.typeLine(line);
    return h.run(findSimilarCommand);
  }

  // A hit row: number, name, category, file (43 wide), set, voice, difference.
  std::string hitRow(int number, int voice, int difference) const {
    // The record is read back from the file, so name and category are those on disk. Voices count
    // from 1 in the list and from 0 in the array.
    const VoiceRecord record = parseVoiceFile(test::fileBytes(nearFile)).set.voices[voice - 1];
    // A path too long for its 43 columns keeps its end.
    std::string file = nearFile.string();
    // Three dots and the last 40 characters make 43. A path of exactly 43 is left whole.
    if (file.size() > 43) file = "..." + file.substr(file.size() - 40);
    const std::string n = std::to_string(number);
    const std::string v = std::to_string(voice);
    const std::string d = std::to_string(difference);
    // Numbers are set flush right under their headings: 4 columns for the hit, 5 each for voice
    // and difference. The five blanks after the file span the Set column, which stays empty for
    // these hits. A number wider than its field would make the unsigned subtraction wrap.
    return std::string(4 - n.size(), ' ') + n + "  " + voiceName(record) + "  " +
           categoryCode(voiceCategory(record)) + "  " + file + std::string(43 - file.size(), ' ') +
           "     " + std::string(5 - v.size(), ' ') + v + std::string(5 - d.size(), ' ') + d;
  }

  // Members are initialised in this order: dir comes first because the paths are built from it,
  // and XDG_DATA_HOME is set before the harness is made. The variable names the data folder that
  // holds zembrava/catalogue.sqlite, which is how the command comes to the test's catalogue.
  test::ScopedWorkDir dir;
  fs::path collection = dir.path() / "coll";
  fs::path nearFile = collection / "NEAR.A1V";
  fs::path cataloguePath = dir.path() / "data" / "zembrava" / "catalogue.sqlite";
  test::ScopedVariable dataHome{"XDG_DATA_HOME", (dir.path() / "data").string()};
  VoiceRecord asked = fixtures::makeVoice("Asked", 4, 77);
  test::CommandHarness h;
};

// Order is by difference, not by place in the file: voice 5 at 0 comes before voice 1 at 3.
TEST_F(FindSimilarTest, ListsTheNearCopiesNearestFirstWithTheirDifferences) {
  // Enter alone at the second question means 8 bytes.
  EXPECT_EQ(findSimilar({"6", ""}), Outcome::Waiting);
  EXPECT_EQ(h.row(1), rowWith(1, " Voices differing from voice 6 in at most 8 bytes: 2"));
  EXPECT_EQ(h.row(2), "  No  Name        Cat File" + std::string(40, ' ') + "Set Voice Diff");
  EXPECT_EQ(h.row(3), hitRow(1, 5, 0));
  EXPECT_EQ(h.row(4), hitRow(2, 1, 3));
  // The blank row shows that voice 2, at 9 bytes, was left out.
  EXPECT_EQ(h.row(5), std::string(80, ' '));
  EXPECT_EQ(h.row(38), rowWith(28, "Hit to Copy?"));
}

TEST_F(FindSimilarTest, AsksForTheVoiceAndTheMostBytesThatMayDiffer) {
  h.keys.typeLine("6");
  EXPECT_EQ(findSimilar({}), Outcome::Waiting);
  EXPECT_EQ(h.row(37), centred("Find Similar Voices in Catalogue"));
  EXPECT_EQ(h.row(39), rowWith(1, kIndent + "Voice To Match (1 - 128)?6"));
  EXPECT_EQ(h.row(40), rowWith(1, kIndent + "Most Bytes That May Differ (1 - 32)?"));
  // The 27 blanks and the 36 characters of the question fill columns 1 to 63, so the answer starts
  // in column 64.
  EXPECT_EQ(h.screen().cursorColumn(), 64);
}

// The four answers are the voice, the limit, the number of the hit and the voice number it is
// copied to.
TEST_F(FindSimilarTest, ALargerLimitTakesTheFartherCopyAndTheChosenHitIsCopied) {
  const test::LibrarianState before = test::stateOf(h.librarian);
  EXPECT_EQ(findSimilar({"6", "9", "3", "20"}), Outcome::Returned);
  EXPECT_EQ(h.row(1), rowWith(1, " Voices differing from voice 6 in at most 9 bytes: 3"));
  EXPECT_EQ(h.row(5), hitRow(3, 2, 9));
  // Hit 3 is voice 2 of the file, and the whole record is compared, so its name must have come
  // along with the sound.
  EXPECT_EQ(h.librarian.store.voice(kBank, 20),
            parseVoiceFile(test::fileBytes(nearFile)).set.voices[1]);
  // A copy changes the bank in memory, so it no longer counts as saved.
  EXPECT_FALSE(h.librarian.store.savedFlag(kBank));
  EXPECT_FALSE(test::stateOf(h.librarian) == before);
}

// The count is of every voice within the limit, though only the first 200 are fetched to show.
TEST_F(FindSimilarTest, TheCountIsOfEveryVoiceWithinTheLimit) {
  VoiceFileContents copies = fixtures::makeVoiceFile("C", 22, false);
  // Two files of 128 one-byte copies give 256, and voices 5 and 1 of NEAR.A1V make 258. That file
  // is scanned a second time here, yet its voices must count once.
  copies.set.voices.fill(changed(asked, {7}));
  for (const char* name : {"C1.A1V", "C2.A1V"}) {
    test::putFile(collection / name, fixtures::voiceFileBytes(copies));
  }
  {
    // The inner block ends the catalogue's life before the command runs.
    auto catalogue = Catalogue::open(cataloguePath, Catalogue::Access::ReadWrite);
    ASSERT_TRUE(catalogue && catalogue->scan(ScanRequest{{collection.string()}}));
  }
  EXPECT_EQ(findSimilar({"6", ""}), Outcome::Waiting);
  EXPECT_EQ(h.row(1), rowWith(1, " Voices differing from voice 6 in at most 8 bytes: 258"));
  EXPECT_EQ(h.row(3), hitRow(1, 5, 0));
}

// Whether a row of the text window shows the message centred, with the pause below it.
bool showsMessage(const test::CommandHarness& h, std::string_view message) {
  // The message is looked for in rows 37 to 41, so the pause below it may stand as low as row 42.
  // The first row that matches decides.
  for (int row = 37; row < 42; ++row) {
    if (h.row(row) == centred(message))
      return h.row(row + 1) == centred("Press Any Key to Continue...");
  }
  return false;
}

TEST_F(FindSimilarTest, RefusedNumbersEscAndNoHitChangeNothing) {
  const std::string notRight = "That doesn't look quite right to me...Try that again.";
  // Voice numbers are tried just outside 1 to 128 and limits just outside 1 to 32, along with a
  // fraction and a negative. Voice 7 was not given the asked sound, so nothing lies near it. The
  // last two cases press Esc at the first and at the second question.
  const struct {
    std::vector<std::string> lines;
    bool esc;
    std::string message;
  } cases[] = {
      {{"0"}, false, notRight},
      {{"129"}, false, notRight},
      {{"6", "0"}, false, notRight},
      {{"6", "33"}, false, notRight},
      {{"6", "32.5"}, false, notRight},
      {{"6", "-1"}, false, notRight},
      {{"7", "2"}, false, "No Voice Found!"},
      {{}, true, ""},
      {{"6"}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "" : c.lines.back());
    // A new harness for each case keeps screen, keys and bank apart. The catalogue is still the
    // fixture's, reached through the variable.
    test::CommandHarness run;
    run.librarian.currentBank = kBank;
    run.librarian.store.voice(kBank, 6) = asked;
    const test::LibrarianState state = test::stateOf(run.librarian);
    for (const std::string& line : c.lines) run.keys.typeLine(line);
    if (c.esc) {
      // Esc comes after a digit, so it has to abandon a number already begun.
      run.keys.type("1");
      run.keys.press(Key{Key::Kind::Escape, 0});
      EXPECT_EQ(run.run(findSimilarCommand), Outcome::Cancelled);
      // An empty script proves that the command read the Esc itself and did not stop before it.
      EXPECT_TRUE(run.keys.scriptEmpty());
    } else {
      EXPECT_EQ(run.run(findSimilarCommand), Outcome::Waiting);
      EXPECT_TRUE(showsMessage(run, c.message));
    }
    EXPECT_TRUE(test::stateOf(run.librarian) == state);
  }
}

// Text that is no number gets the same question again, so 8 answers it. A number out of range ends
// in a message instead.
TEST_F(FindSimilarTest, TextForTheLimitIsReadAgain) {
  EXPECT_EQ(findSimilar({"6", "few", "8"}), Outcome::Waiting);
  EXPECT_EQ(h.row(1), rowWith(1, " Voices differing from voice 6 in at most 8 bytes: 2"));
}

TEST_F(FindSimilarTest, WithoutACatalogueItSaysHowToMakeOne) {
  // The variable still points at this folder, which is now gone with the catalogue in it.
  fs::remove_all(dir.path() / "data");
  EXPECT_EQ(findSimilar({}), Outcome::Waiting);
  // The message stands in the row where the first question would be, though no key was typed.
  EXPECT_EQ(h.row(39), centred("No Catalogue Found!"));
  EXPECT_EQ(h.row(40),
            centred("To make one, type zemtool scan in the folder of your voice files."));
}

}  // namespace
}  // namespace zem
