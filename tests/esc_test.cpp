// Esc at an answer: the command at hand is abandoned with nothing changed, the menu asks again,
// the exit question takes it as No, start-up leaves the default voice file unloaded and the
// configuration editor leaves writing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/colour_command.h"
#include "commands/command.h"
#include "commands/compare_command.h"
#include "commands/copy_commands.h"
#include "commands/directory_command.h"
#include "commands/file_commands.h"
#include "commands/name_commands.h"
#include "commands/sort_command.h"
#include "commands/thin_command.h"
#include "commands/view_commands.h"
#include "setup/config_editor.h"
#include "shell/menu.h"
#include "support/librarian_state.h"
#include "support/session.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using test::Outcome;

const Key kEsc{Key::Kind::Escape, 0};

// A set compares equal whatever order the folder is read in. It holds paths, not contents, so a
// comparison tells of entries added or removed.
std::set<fs::path> folderEntries() {
  std::set<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(".")) entries.insert(entry.path());
  return entries;
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The write returns an
// error code, which is false on success.
void putAllFile(const fs::path& path) {
  const std::vector sets = {fixtures::makeVoiceSet("A", 1), fixtures::makeVoiceSet("B", 2),
                            fixtures::makeVoiceSet("C", 3)};
  ASSERT_FALSE(writeWholeFile(path, fixtures::allFileBytes(sets)));
}

// A command and answers to every one of its questions, each of which lets the next come.
struct Dialogue {
  const char* name;
  Command command;
  std::vector<std::string> answers;
  bool elementsLoaded = false;
};

// An empty answer is Enter alone: in Write File it passes over the short name and brings up the
// question for the full path.
const Dialogue kDialogues[] = {
    {"Load File, all file", loadFileCommand, {"1", "all.a1a", "5"}},
    {"Write File, short name with elements", writeFileCommand, {"out", "y"}, true},
    {"Write File, full path", writeFileCommand, {"", "OUT.A1V"}},
    {"Directory", directoryCommand, {"*.a1?"}},
    {"Thin Dupes, between banks", thinDupesCommand, {"B", "1", "2"}},
    {"Thin Dupes, current bank", thinDupesCommand, {"C"}},
    {"Change Name", changeNameCommand, {"3", "New Name"}},
    {"Change Category", changeCategoryCommand, {"3", "5"}},
    {"Compare Voice, current bank", compareVoiceCommand, {"C", "1", "2"}},
    {"Compare Voice, between banks", compareVoiceCommand, {"B", "0", "1", "1", "2"}},
    {"Kill Voice", killVoiceCommand, {"3"}},
    {"Copy Voice", voiceCopyCommand, {"0", "1", "1", "2"}},
    {"Copy Bank", bankCopyCommand, {"0", "1"}},
    {"Copy Range", rangeCopyCommand, {"0", "1", "5", "1", "10"}},
    {"View Bank", viewBankCommand, {"2"}},
    {"Sort Bank", sortBankCommand, {"A"}},
    {"Colours", colourCommand, {"5", "6", "7"}},
};

TEST(EscInCommands, EveryQuestionLeavesEveryBankNameFlagAndKeptPieceAsItWas) {
  test::ScopedWorkDir dir;
  putAllFile("ALL.A1A");
  // Taken after ALL.A1A is written, so that only files made by the commands would show up as a
  // difference.
  const std::set<fs::path> files = folderEntries();
  for (const Dialogue& dialogue : kDialogues) {
    // Questions before this one are answered in full, and Esc is pressed at this one. For Copy
    // Range with question 2, "0" and "1" are entered, then "x" and Esc meet the third question.
    for (std::size_t question = 0; question < dialogue.answers.size(); ++question) {
      SCOPED_TRACE(std::string(dialogue.name) + ", question " + std::to_string(question + 1));
      test::CommandHarness h;
      test::makeEveryPieceDistinct(h.librarian);
      // Set ahead of the snapshot, so that the setup isn't taken for a change made by the command.
      h.librarian.kept.elementsLoaded = dialogue.elementsLoaded;
      const test::LibrarianState before = test::stateOf(h.librarian);
      for (std::size_t k = 0; k < question; ++k) h.keys.typeLine(dialogue.answers[k]);
      h.keys.type("x");  // half an answer, then Esc
      h.keys.press(kEsc);
      EXPECT_EQ(h.run(dialogue.command), Outcome::Cancelled);
      // Keys left over would mean that the command ended before it reached the question under
      // test.
      EXPECT_TRUE(h.keys.scriptEmpty());
      EXPECT_TRUE(test::stateOf(h.librarian) == before);
      EXPECT_EQ(folderEntries(), files) << "no file written";
    }
  }
}

TEST(EscInCommands, TheAnswersAloneRunEachDialogueToItsEnd) {
  // The table above is only as good as its answers: each one must let the next question come,
  // so that Esc reaches every question. Answered in full, every dialogue ends.
  test::ScopedWorkDir dir;
  putAllFile("ALL.A1A");
  for (const Dialogue& dialogue : kDialogues) {
    SCOPED_TRACE(dialogue.name);
    test::CommandHarness h;
    test::makeEveryPieceDistinct(h.librarian);
    h.librarian.kept.elementsLoaded = dialogue.elementsLoaded;
    for (const std::string& answer : dialogue.answers) h.keys.typeLine(answer);
    // Dialogues with fewer pauses leave some of these keys unused, so this test doesn't ask for an
    // empty script.
    for (int i = 0; i < 3; ++i) h.keys.pressOther();  // for the pauses at the end
    const Outcome outcome = h.run(dialogue.command);
    // The cast prints the outcome as a number when the comparison fails.
    EXPECT_TRUE(outcome == Outcome::Returned) << static_cast<int>(outcome);
  }
}

// The librarian past its start-up, at its menu.
class EscInTheLoopTest : public ::testing::Test {
 protected:
  // The keys for start-up must be in the script before start() runs. EXPECT is used because ASSERT
  // returns from its function with a value, which a constructor can't do.
  EscInTheLoopTest() {
    session.passStartUp();
    EXPECT_TRUE(session.start());
    test::makeEveryPieceDistinct(*session.librarian);
    // A known bank on show, so that a later 3 can only come from the V command.
    session.librarian->currentBank = 0;
  }
  test::ScopedWorkDir dir;
  test::Session session;
};

// The copy stops at its third question with "5" typed but not entered. The loop returns false once
// the script has run out at the menu.
TEST_F(EscInTheLoopTest, EscInTheMiddleOfACopyReturnsToTheMenuWithNothingChanged) {
  const test::LibrarianState before = test::stateOf(*session.librarian);
  session.keys.typeLine("CR");
  session.keys.typeLine("0");
  session.keys.typeLine("1");
  session.keys.type("5");
  session.keys.press(kEsc);
  EXPECT_FALSE(session.loop());
  EXPECT_TRUE(test::stateOf(*session.librarian) == before);
  EXPECT_EQ(session.screen().text(1, 2, 15), "Banks Avail: 20") << "the main screen again";
  EXPECT_EQ(session.row(42).substr(0, 47), "                         Enter Your Selection? ");
  EXPECT_EQ(
      session.row(43),
      test::rowWith(1, "U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  ? More commands"));
}

TEST_F(EscInTheLoopTest, EscAtTheMenuDropsWhatWasTypedAndAsksAgain) {
  session.keys.type("C");
  session.keys.press(kEsc);
  session.keys.typeLine("V");  // with the C kept this would be CV, Compare Voice
  session.keys.typeLine("3");
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.librarian->currentBank, 3);
}

TEST_F(EscInTheLoopTest, EscAtTheExitQuestionMeansNo) {
  session.keys.typeLine("E");
  // The "y" is typed without Enter, so Esc must throw it away and not take it as the answer.
  session.keys.type("y");
  session.keys.press(kEsc);
  session.keys.typeLine("V");
  session.keys.typeLine("3");
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.librarian->exitState, ExitState::Running);
  EXPECT_EQ(session.librarian->currentBank, 3) << "the menu came back and took V";
  EXPECT_EQ(session.librarian->store.savedFlag(2), false);
}

TEST(EscAtStartUp, AllFileStartBankQuestionLeavesTheDefaultVoiceFileUnloaded) {
  test::ScopedWorkDir dir;
  putAllFile("ALL.A1A");
  // The stream closes with this statement, so the configuration is on disk before the session
  // reads it. Its first line names the all file, which is what makes start-up ask for a start
  // bank.
  std::ofstream("ZEMBRAVA.ACF", std::ios::binary) << "ALL.A1A\r\n 2 \r\n 7 \r\n 3 \r\n";
  test::Session session;
  // Queued ahead of the usual start-up keys, because the start bank question comes before whatever
  // those keys answer.
  session.keys.press(kEsc);
  session.passStartUp();
  ASSERT_TRUE(session.start());
  const Librarian& librarian = *session.librarian;
  for (int b = 0; b <= librarian.store.topBank(); ++b) {
    EXPECT_EQ(librarian.store.voice(b, 1), VoiceRecord{}) << b;
    // Twelve zero bytes, compared at full length: an untouched name is neither an empty string nor
    // one padded with spaces.
    EXPECT_EQ(librarian.store.fileName(b), std::string(12, '\0')) << b;
  }
  EXPECT_EQ(librarian.currentBank, 0);
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.row(43), test::rowWith(1, "ALL.A1A: not loaded"));
}

TEST(EscInSetup, EscAtAnyAnswerLeavesWritingNothing) {
  const std::vector<std::string> answers = {"A.A1V", "Y", "2", "7", "3"};
  for (std::size_t question = 0; question < answers.size(); ++question) {
    SCOPED_TRACE(question);
    // A new folder for each question, so that a configuration written in one round can't be
    // mistaken for one written in the next.
    test::ScopedWorkDir dir;
    // Declared before the terminal, which is built on it and must not outlive it.
    test::FakeClock clock;
    test::ScriptedTerminal keys(clock, 25);
    for (std::size_t k = 0; k < question; ++k) keys.typeLine(answers[k]);
    keys.press(kEsc);
    // Leaving by Esc counts as a normal end, so the result is 0 as for success.
    EXPECT_EQ(runSetup(keys), 0);
    EXPECT_TRUE(keys.scriptEmpty());
    EXPECT_FALSE(fs::exists("ZEMBRAVA.ACF"));
  }
}

}  // namespace
}  // namespace zem
