/*
 * Runs whole librarian sessions from scripted keys to check undo and redo. RunningLibrarian fills
 * a folder, starts a session in it and feeds it scripts, while pictureOf turns the state of all
 * banks into one value that can be compared before and after a change. The table tests start a new
 * session for each case, and UndoTest gives the same runner to the single tests. They check the
 * restored contents, the report on the screen, the bank shown, the saved flags, and that commands
 * which change nothing leave no step.
 */
#include "commands/undo_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/voice_file_bytes.h"
#include "support/session.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"
#include "text/text_forms.h"

namespace zem::test {
namespace {

// A scripted line: typed and ended with Enter, or one of these keys.
constexpr const char* kKey = "<key>";
constexpr const char* kCtrlC = "<ctrl-c>";

using Script = std::vector<std::string>;

// Everything of the librarian that a write or the main screen shows: the bytes each bank would
// be written as (voices, index, kits, kept header and elements), its name and flag, and the
// kept elements head, which a write with elements leaves out.
struct Picture {
  // One entry for each bank, in bank order, as in the two lists below.
  std::vector<std::vector<std::uint8_t>> files;
  std::vector<std::string> names;
  std::vector<bool> flags;
  ElementsHead elementsHead{};
  bool elementsLoaded = false;
  // The defaulted comparison covers every member, so a field added here is compared without
  // further code, but pictureOf has to fill it.
  bool operator==(const Picture&) const = default;
};

Picture pictureOf(const Librarian& librarian) {
  Picture picture;
  // topBank is itself a bank, so the loop includes it.
  for (int b = 0; b <= librarian.store.topBank(); ++b) {
    picture.files.push_back(voiceFileBytes(librarian, b, true));
    picture.names.push_back(librarian.store.fileName(b));
    picture.flags.push_back(librarian.store.savedFlag(b));
  }
  picture.elementsHead = librarian.kept.elementsHead;
  picture.elementsLoaded = librarian.kept.elementsLoaded;
  return picture;
}

// The folder of a session: the default voice file and one file of each kind to load.
void putFiles() {
  const std::vector<VoiceSetContents> sets = {fixtures::makeVoiceSet("X", 11),
                                              fixtures::makeVoiceSet("Y", 12),
                                              fixtures::makeVoiceSet("Z", 13)};
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"ZEMBRAVA.A1V", fixtures::voiceFileBytes(fixtures::makeVoiceFile("D", 40, false))},
      {"OTHER.A1V", fixtures::voiceFileBytes(fixtures::makeVoiceFile("O", 41, true))},
      {"SONG.A1S", fixtures::songFileBytes(fixtures::makeVoiceSet("S", 42), 5)},
      {"SETS.A1A", fixtures::allFileBytes(sets)},
  };
  // A failed ASSERT leaves only this function, not the test that called it; the test then goes on
  // with files lacking.
  for (const auto& [name, bytes] : files) ASSERT_FALSE(writeWholeFile(name, bytes));
}

// A librarian past its start-up in a folder of its own, at its menu.
class RunningLibrarian {
 public:
  RunningLibrarian() {
    // The files come first, so the default voice file is in the folder when the session starts.
    putFiles();
    session.passStartUp();
    EXPECT_TRUE(session.start());
    EXPECT_FALSE(session.loop());
  }

  // Types the script and runs the main loop until it waits at the menu again.
  void run(const Script& script) {
    for (const std::string& line : script) {
      if (line == kKey) {
        session.keys.pressOther();
      } else if (line == kCtrlC) {
        session.keys.press(Key{Key::Kind::Interrupt, 0});
      } else {
        session.keys.typeLine(line);
      }
    }
    EXPECT_FALSE(session.loop());
    EXPECT_EQ(session.row(42).substr(0, 47), "                         Enter Your Selection? ");
  }

  // Undo or redo, with the line it shows read at its pause.
  std::string step(const char* word) {
    session.keys.typeLine(word);
    EXPECT_FALSE(session.loop());
    std::string shown = session.row(38);
    run({kKey});
    return shown;
  }

  const Librarian& librarian() const { return *session.librarian; }

  // Declared before the session, so the folder is there when the session is made and is still
  // there when it is destroyed.
  ScopedWorkDir dir;
  Session session;
};

// GoogleTest makes a new fixture for each test, so each one starts with its own folder and
// session.
class UndoTest : public ::testing::Test, public RunningLibrarian {};

struct ChangeCase {
  const char* what;
  // These steps can be undone as well, but the test undoes only the last step, the one made by
  // change.
  Script before;  ///< steps that set the scene
  Script change;
  const char* shown;  ///< what Undo says
  int bank;           ///< the bank Undo and Redo show
};

// Each case takes a picture before and after the change, then expects Undo to give back the first
// and Redo the second. A change made of several inner moves, such as a range copy or a thinning,
// has to come back in a single step.
TEST(UndoCommand, EveryChangingCommandIsUndoneAndRedoneByteForByte) {
  const ChangeCase cases[] = {
      {"rename", {}, {"CN", "5", "New Name"}, "Undone: Change Name (bank 0)", 0},
      {"category", {}, {"CC", "6", "13"}, "Undone: Change Cat. (bank 0)", 0},
      {"kill", {}, {"K", "7"}, "Undone: Kill Voice (bank 0)", 0},
      {"voice copy", {}, {"C", "0", "3", "4", "10"}, "Undone: Copy Voice (bank 4)", 4},
      {"range copy", {}, {"CR", "0", "1", "10", "5", "1", kKey}, "Undone: Copy Range (bank 5)", 5},
      {"bank copy", {}, {"CB", "0", "6", kKey}, "Undone: Copy Bank (bank 6)", 6},
      {"sort by name", {}, {"S", "A", kKey}, "Undone: Sort Bank (bank 0)", 0},
      {"sort by category", {}, {"S", "C", kKey}, "Undone: Sort Bank (bank 0)", 0},
      {"thin in the bank",
       {"C", "0", "3", "0", "40"},
       {"T", "C", kKey},
       "Undone: Thin Dupes (bank 0)",
       0},
      {"thin between banks",
       {"CB", "0", "1", kKey, "V", "3"},
       {"T", "B", "1", "0", kKey},
       "Undone: Thin Dupes (bank 1)",
       1},
      {"thin by sound",
       {"C", "0", "3", "0", "40", "CN", "40", "Other", "CC", "40", "9"},
       {"TS", kKey},
       "Undone: Thin by Sound (bank 0)",
       0},
      {"thin near copies",
       {"C", "0", "3", "0", "40"},
       {"TN", "", kKey},
       "Undone: Thin Near (bank 0)",
       0},
      {"load a voice file with elements",
       {},
       {"L", "2", "OTHER.A1V", kKey},
       "Undone: Load File (bank 2)",
       2},
      {"load a song file", {}, {"L", "3", "song.a1s", kKey}, "Undone: Load File (bank 3)", 3},
      {"load an all file", {}, {"L", "0", "SETS.A1A", "7", kKey}, "Undone: Load File (bank 7)", 7},
      {"bank copy broken off at its pause",
       {},
       {"CB", "0", "6", kCtrlC, "N"},
       "Undone: Copy Bank (bank 6)",
       6},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunningLibrarian test;
    test.run(c.before);
    const Picture before = pictureOf(test.librarian());
    test.run(c.change);
    const Picture after = pictureOf(test.librarian());
    // Without this a script that changed nothing would pass, since an Undo that did nothing would
    // also match.
    ASSERT_NE(after, before);

    EXPECT_EQ(test.step("U"), rowWith(centreColumn(c.shown), c.shown));
    EXPECT_EQ(pictureOf(test.librarian()), before);
    // Undo shows the bank it changed, which need not be the one on the screen: after a copy from
    // bank 0 to bank 4 it is 4.
    EXPECT_EQ(test.librarian().currentBank, c.bank);

    // Undone and Redone are both six letters long, so cutting six keeps the rest: Undone: Kill
    // Voice (bank 0) becomes Redone: Kill Voice (bank 0).
    const std::string redone = "Redone" + std::string(c.shown).substr(6);
    EXPECT_EQ(test.step("R"), rowWith(centreColumn(redone), redone));
    EXPECT_EQ(pictureOf(test.librarian()), after);
    EXPECT_EQ(test.librarian().currentBank, c.bank);
  }
}

TEST(UndoCommand, CommandsThatChangeNoBankMakeNoStep) {
  const std::pair<const char*, Script> cases[] = {
      {"view", {"V", "4"}},
      {"compare", {"CV", "C", "1", "2", kKey}},
      {"drum kits", {"DK", kKey}},
      {"colours", {"COLOR", "4", "5", "6"}},
      {"a refused answer", {"CN", "0", kKey}},
      {"kill refused silently", {"K", "129"}},
      {"bank copy onto itself", {"CB", "3", "3"}},
      {"write", {"W", "OUT", kKey}},
      {"more commands", {"?", kKey, kKey}},
  };
  for (const auto& [what, script] : cases) {
    SCOPED_TRACE(what);
    RunningLibrarian test;
    test.run(script);
    // The count is read before U is typed, so a step made by mistake is seen here and not only in
    // the report.
    EXPECT_EQ(test.librarian().history.undoSteps(), 0u);
    EXPECT_EQ(test.step("U"), rowWith(32, "Nothing to undo."));
    EXPECT_EQ(test.step("R"), rowWith(32, "Nothing to redo."));
  }
}

TEST_F(UndoTest, MessageLayoutAndPause) {
  run({"CN", "5", "x"});
  session.keys.typeLine("u");
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.row(37), std::string(80, ' '));
  // The report is 28 characters long, so centred in 80 columns it starts at column 26.
  EXPECT_EQ(session.row(38), rowWith(26, "Undone: Change Name (bank 0)"));
  EXPECT_EQ(session.row(39), std::string(80, ' '));
  EXPECT_EQ(session.row(40), rowWith(26, "Press Any Key to Continue..."));
}

TEST_F(UndoTest, StepsGoBackInTurnAndANewStepClearsRedo) {
  run({"CN", "1", "First"});
  // Moving to bank 9 makes no step, so the two undos below reach back over it to the change in
  // bank 0.
  run({"V", "9"});
  run({"CN", "1", "Second"});
  EXPECT_EQ(voiceName(librarian().store.voice(9, 1)), "Second    ");
  step("U");
  step("U");
  EXPECT_EQ(voiceName(librarian().store.voice(0, 1)), "Init D1   ");
  // Undoing the rename in bank 9 brings back the name the empty place showed before.
  EXPECT_EQ(voiceName(librarian().store.voice(9, 1)), "----------");
  EXPECT_EQ(step("U"), rowWith(32, "Nothing to undo."));
  step("R");
  EXPECT_EQ(voiceName(librarian().store.voice(0, 1)), "First     ");
  // The redo also goes back to the bank it changes.
  EXPECT_EQ(librarian().currentBank, 0);
  // The second rename is still waiting to be redone here. Killing a voice is a new step and drops
  // it, so R finds nothing and bank 9 stays as it was.
  run({"K", "2"});
  EXPECT_EQ(step("R"), rowWith(32, "Nothing to redo."));
  EXPECT_EQ(voiceName(librarian().store.voice(9, 1)), "----------");
}

// The saved flag after each action, for the bank each sequence works on; undo and redo say Y
// exactly when the bank holds what it held when last loaded or written.
struct FlagCase {
  const char* what;
  // Each script with the flag expected once it has run, true for Y. The scripts go through run and
  // not step, so each U or R needs its own key for the pause.
  std::vector<std::pair<Script, bool>> actions;
  int bank;
};

// In the second case the file holds the changed name, so undoing makes the flag N and redoing
// makes it Y. In the third, typing the old name again marks N like any change, but redoing that
// same step gives Y, because the contents then equal those loaded.
TEST(UndoSavedFlag, FollowsTheContentsAsLastLoadedOrWritten) {
  const FlagCase cases[] = {
      {"load, change, undo, redo",
       {{{"L", "2", "OTHER.A1V", kKey}, true},
        {{"CN", "4", "Changed"}, false},
        {{"U", kKey}, true},
        {{"R", kKey}, false}},
       2},
      {"a change written, then undone and redone",
       {{{"CN", "4", "Changed"}, false},
        {{"W", "OUT", kKey}, true},
        {{"U", kKey}, false},
        {{"R", kKey}, true}},
       0},
      {"renamed and renamed back: marked as today, undo and redo work it out",
       {{{"CN", "4", "Changed"}, false},
        {{"CN", "4", "Organ D1"}, false},
        {{"U", kKey}, false},
        {{"U", kKey}, true},
        {{"R", kKey}, false},
        {{"R", kKey}, true}},
       0},
      {"a load undone after a write: the bank is as before the load",
       {{{"L", "3", "OTHER.A1V", kKey}, true},
        {{"W", "COPY", "N", kKey}, true},
        {{"U", kKey}, true},
        {{"R", kKey}, true}},
       3},
      {"a sort that moves nothing still marks N, and is a step",
       {{{"V", "5", "S", "A", kKey}, false}, {{"U", kKey}, true}, {{"R", kKey}, false}},
       5},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunningLibrarian test;
    int action = 0;
    for (const auto& [script, flag] : c.actions) {
      test.run(script);
      EXPECT_EQ(test.librarian().store.savedFlag(c.bank), flag) << "after action " << ++action;
    }
  }
}

// The report stands below the bank as Undo or Redo left it: its grid, number and flag.
TEST_F(UndoTest, TheReportStandsBelowTheBankAsItWasPutBack) {
  const std::string original = voiceName(librarian().store.voice(0, 5));
  // Bank 4 is on the screen when U is typed, so the check of bank 0 below shows that the screen
  // was drawn anew for the bank put back.
  run({"CN", "5", "New Name", "V", "4"});
  const struct {
    const char* word;
    const char* flag;
    std::string name;
  } steps[] = {{"U", "SAVED: Y", original}, {"R", "SAVED: N", "New Name  "}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.word);
    session.keys.typeLine(step.word);
    EXPECT_FALSE(session.loop());
    // An ASSERT, since the rows below mean nothing if the session is not at the report.
    ASSERT_NE(session.row(38).find("(bank 0)"), std::string::npos) << "at the report's pause";
    EXPECT_NE(session.row(1).find(step.flag), std::string::npos) << session.row(1);
    EXPECT_NE(session.row(2).find("Bank: 0 "), std::string::npos) << session.row(2);
    // The ten characters where the grid shows voice 5, so the name is read from the screen and not
    // from the store.
    EXPECT_EQ(session.screen().text(8, 6, 10), step.name);
    run({kKey});
  }
}

TEST_F(UndoTest, ExitAsksOnlyWhileAFlagSaysN) {
  // The rename sets the flag to N and the undo sets it back to Y, so no bank counts as unsaved
  // when E is typed.
  run({"CN", "4", "Changed", "U", kKey});
  EXPECT_FALSE(librarian().store.anyBankUnsaved());
  session.keys.typeLine("E");
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.screen().text(38, 45, 10), "Zemi-Brava") << "no question";
}

// Undo gives back the voices but not the file name: voice 4 is Organ D1 again, while the bank
// keeps the name OUT.A1V from the write, padded to twelve characters.
TEST_F(UndoTest, AWriteBetweenKeepsTheNameTheBankWasWrittenUnder) {
  run({"CN", "4", "Changed", "W", "OUT", kKey, "U", kKey});
  EXPECT_EQ(librarian().store.fileName(0), "OUT.A1V     ");
  EXPECT_EQ(voiceName(librarian().store.voice(0, 4)), "Organ D1  ");
}

}  // namespace
}  // namespace zem::test
