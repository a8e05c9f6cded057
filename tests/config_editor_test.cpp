/*
 * Runs the configuration editor on scripted keys and compares the screen rows it leaves, and the
 * bytes it writes to ZEMBRAVA.ACF, with fixed text. A test queues its answers first, in the order
 * the editor asks: file name, confirmation, three colours, then a key at the end. Where the script
 * stops short, the fixture's run() gives false and the screen stays as it stood at that question.
 * Tests of failing saves and Ctrl+C call the editor directly, to see the exception.
 */
#include "setup/config_editor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "support/failing_files.h"
#include "support/session.h"

namespace zem {
namespace {

using test::FakeClock;
using test::FakePrinter;
using test::ScopedWorkDir;
using test::ScriptedTerminal;
using test::ScriptEnded;

constexpr const char* kNamePrompt = "Enter the entire file name, including the .A1V extension - ? ";

// The editor on the 25-row screen it normally finds, in a folder of its own.
class ConfigEditorTest : public ::testing::Test {
 protected:
  ConfigEditorTest() : keys(clock, 25), console(keys, clock, printer, 25) {}

  // True when the editor finished; false when it waited for a key the script lacks.
  bool run() {
    // Only ScriptEnded means a wait; any other exception leaves run() and fails the test.
    try {
      runConfigEditor(console);
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }
  void answerColours(const char* name, const char* number, const char* border) {
    keys.typeLine(name);
    keys.typeLine(number);
    keys.typeLine(border);
  }
  std::string row(int r) const { return console.screen().text(r, 1, 80); }
  int fg(int r, int c) const { return console.screen().fg(r, c); }
  // Binary mode keeps each "\r\n" as two bytes. A missing file yields an empty string, and the
  // relative path reads from whatever folder is current.
  static std::string written() {
    std::ifstream in("ZEMBRAVA.ACF", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Members are built in this order: keys and printer need the clock, and console needs all three.
  // The folder, being first, is destroyed last, after everything that ran inside it.
  ScopedWorkDir dir;
  FakeClock clock;
  ScriptedTerminal keys;
  FakePrinter printer{clock};
  Console console;
};

// The name takes 12 bytes and its line end 2; each colour takes a blank, a digit and a line end, 4
// bytes: 14 + 3 * 4 = 26.
TEST_F(ConfigEditorTest, AcceptedNameAndTheDefaultColoursWriteTwentySixBytes) {
  keys.typeLine("ZEMBRAVA.A1V");
  keys.typeLine("Y");
  answerColours("2", "7", "3");
  EXPECT_FALSE(run()) << "the editor ends with a key wait";
  EXPECT_EQ(written(), "ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n");
  EXPECT_EQ(written().size(), 26u);

  // The colour phase, on a cleared screen.
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(row(2).substr(0, 72),
            "   1-Blue         2-Green       3-Cyan         4-Red         5-Purple   ");
  EXPECT_EQ(row(4).substr(0, 69),
            "   11-Lt Cyan     12-Pink       13-Lt.Purple   14-Yellow     15-White");
  EXPECT_EQ(fg(2, 4), 3);
  EXPECT_EQ(row(6).substr(0, 62), "Select Color for Voice Names (1-15) - (Green works well) - ? 2");
  EXPECT_EQ(fg(6, 1), 15);
  EXPECT_EQ(row(8).substr(0, 65),
            "Select Color for Voice Number (1-15) - (Give Lt.Grey a try) - ? 7");
  EXPECT_EQ(row(10).substr(0, 57), "Select Color for Border (1-15) - (Cyan is my fave!) - ? 3");
  EXPECT_EQ(row(12).substr(0, 48), "                             Saving ZemBrava.ACF");
  EXPECT_EQ(row(14).substr(0, 43), "                                   SAVED!!!");
  EXPECT_EQ(row(15), std::string(80, ' '));
}

// The extra key satisfies the wait after SAVED!!!, so the editor returns. A small "y" confirms the
// name as well as a capital does.
TEST_F(ConfigEditorTest, TheKeyAfterSavedEndsTheProgram) {
  keys.typeLine("A.A1V");
  keys.typeLine("y");
  answerColours("1", "1", "1");
  keys.pressOther();
  EXPECT_TRUE(run());
  EXPECT_EQ(written(), "A.A1V\r\n 1\r\n 1\r\n 1\r\n");
}

TEST_F(ConfigEditorTest, FirstPassRows) {
  keys.typeLine("  intvoice.a1v  ");
  EXPECT_FALSE(run());
  EXPECT_EQ(row(1).substr(0, 10), "Zemi-Brava");
  EXPECT_EQ(row(1).substr(10, 37), std::string(37, ' '));
  EXPECT_EQ(row(1).substr(47, 25), "Configuration File Editor");
  EXPECT_EQ(fg(1, 1), 7) << "the title in the colours the screen was found in";
  EXPECT_EQ(row(2), std::string(80, ' '));
  EXPECT_EQ(row(3), std::string(80, ' '));
  EXPECT_EQ(row(4).substr(0, 65),
            "Enter the name of the file to be used as the Default Voice File -");
  EXPECT_EQ(row(7).substr(0, 60), "by the program for constructing drum and header information.");
  EXPECT_EQ(fg(4, 1), 3);
  EXPECT_EQ(fg(7, 1), 3);
  EXPECT_EQ(row(8), std::string(80, ' '));
  EXPECT_EQ(row(9).substr(0, 61), kNamePrompt);
  // The echo keeps the blanks as typed, while the question on row 11 shows the name trimmed.
  EXPECT_EQ(row(9).substr(61, 16), "  intvoice.a1v  ") << "typed from column 62";
  EXPECT_EQ(fg(9, 1), 15);
  EXPECT_EQ(row(10), std::string(80, ' '));
  EXPECT_EQ(row(11).substr(0, 53), "You entered intvoice.a1v .   Is this correct? (Y/N)? ");
  EXPECT_EQ(console.screen().cursorColumn(), 54) << "the answer follows the \"? \"";
}

// One pass takes 11 rows, so the rows of the second stand 11 below those of the first: title 1 to
// 12, prompt 9 to 20, question 11 to 22.
TEST_F(ConfigEditorTest, RefusedNameRepeatsThePassBelowInWhite) {
  keys.typeLine("A.A1V");
  keys.typeLine("n");
  keys.typeLine("B.A1V");
  EXPECT_FALSE(run());
  EXPECT_EQ(row(11).substr(0, 44), "You entered A.A1V .   Is this correct? (Y/N)");
  EXPECT_EQ(row(12).substr(47, 25), "Configuration File Editor");
  EXPECT_EQ(fg(12, 1), 15) << "the second title in the white the first pass left";
  EXPECT_EQ(row(15).substr(0, 20), "Enter the name of th");
  EXPECT_EQ(fg(15, 1), 3);
  EXPECT_EQ(row(20).substr(0, 66), std::string(kNamePrompt) + "B.A1V");
  EXPECT_EQ(row(22).substr(0, 44), "You entered B.A1V .   Is this correct? (Y/N)");
}

// Pass three would run from row 23 to 33; on 25 rows the screen scrolls by 8, which puts its title
// on row 15, its question on 25 and pass two's question on 14.
TEST_F(ConfigEditorTest, LaterPassesScrollTheScreen) {
  for (const char* name : {"A.A1V", "B.A1V"}) {
    keys.typeLine(name);
    keys.typeLine("yes");  // only "Y" confirms
  }
  keys.typeLine("C.A1V");
  EXPECT_FALSE(run());
  // Pass three fills rows 15 to 25; pass two's question stands just above it.
  EXPECT_EQ(row(14).substr(0, 44), "You entered B.A1V .   Is this correct? (Y/N)");
  EXPECT_EQ(row(15).substr(0, 10), "Zemi-Brava");
  EXPECT_EQ(row(23).substr(0, 66), std::string(kNamePrompt) + "C.A1V");
  EXPECT_EQ(row(25).substr(0, 46), "You entered C.A1V .   Is this correct? (Y/N)? ");
}

TEST_F(ConfigEditorTest, TheNameConfirmedLastIsWritten) {
  for (const char* name : {"A.A1V", "B.A1V", "C.A1V"}) {
    keys.typeLine(name);
    keys.typeLine("N");
  }
  keys.typeLine("D.A1V");
  keys.typeLine("Y");
  answerColours("2", "7", "3");
  EXPECT_FALSE(run());
  EXPECT_EQ(written(), "D.A1V\r\n 2\r\n 7\r\n 3\r\n");
}

struct ColourCase {
  const char* name;
  const char* typed[3];
  const char* file;
};

TEST_F(ConfigEditorTest, ColoursOutsideOneToFifteenBecomeThreeAndFractionsStay) {
  // An empty answer counts as out of range, like 0, and the limits apply without rounding: 15.5
  // becomes 3 while 14.9 stays. "1.5E1" is read as a number and written as 15. An empty name is
  // accepted and leaves an empty first line.
  const ColourCase cases[] = {
      {"intvoice.a1v", {"0", "16", ""}, "intvoice.a1v\r\n 3\r\n 3\r\n 3\r\n"},
      {"", {"15", "2.5", "  7  "}, "\r\n 15\r\n 2.5\r\n 7\r\n"},
      {"X", {"0.5", "15.5", "-4"}, "X\r\n 3\r\n 3\r\n 3\r\n"},
      {"My File.A1V", {"1", "1.5E1", "14.9"}, "My File.A1V\r\n 1\r\n 15\r\n 14.9\r\n"},
  };
  for (const ColourCase& c : cases) {
    ScopedWorkDir caseDir;
    FakeClock caseClock;
    ScriptedTerminal caseKeys(caseClock, 25);
    FakePrinter casePrinter(caseClock);
    Console caseConsole(caseKeys, caseClock, casePrinter, 25);
    caseKeys.typeLine(c.name);
    caseKeys.typeLine("y");
    for (const char* colour : c.typed) caseKeys.typeLine(colour);
    // Without this key the direct call below would throw ScriptEnded at the final wait.
    caseKeys.pressOther();
    runConfigEditor(caseConsole);
    EXPECT_EQ(written(), c.file) << c.name;
  }
}

TEST_F(ConfigEditorTest, ColourThatIsNoNumberIsAskedAgain) {
  keys.typeLine("A.A1V");
  keys.typeLine("Y");
  // Uses up one answer without settling a colour; 2, 7 and 3 still reach their own lines.
  keys.typeLine("green");
  answerColours("2", "7", "3");
  EXPECT_FALSE(run());
  EXPECT_EQ(written(), "A.A1V\r\n 2\r\n 7\r\n 3\r\n");
}

TEST_F(ConfigEditorTest, FileThatCannotBeCreatedIsAnErrorAfterSaving) {
  std::filesystem::create_directory("ZEMBRAVA.ACF");
  keys.typeLine("A.A1V");
  keys.typeLine("Y");
  answerColours("2", "7", "3");
  EXPECT_THROW(runConfigEditor(console), std::runtime_error);
  EXPECT_EQ(row(12).substr(29, 19), "Saving ZemBrava.ACF");
  EXPECT_EQ(row(14), std::string(80, ' ')) << "no SAVED!!! for a file not written";
}

TEST_F(ConfigEditorTest, NameCompletesWithTab) {
  std::ofstream("INTVOICE.A1V") << "x";
  // Completion finds the file though the case differs, and the name on disk replaces the typed
  // letters, so the capitals reach the saved file.
  keys.type("int\t");
  keys.pressEnter();
  keys.typeLine("Y");
  answerColours("2", "7", "3");
  EXPECT_FALSE(run());
  EXPECT_EQ(written(), "INTVOICE.A1V\r\n 2\r\n 7\r\n 3\r\n");
}

TEST_F(ConfigEditorTest, FileThatCannotBeReplacedKeepsItsOldBytes) {
  {
    // The inner block closes the stream, so the old bytes are on disk before the editor runs.
    std::ofstream old("ZEMBRAVA.ACF", std::ios::binary);
    old << "OLD.A1V\r\n 1\r\n 2\r\n 3\r\n";
  }
  keys.typeLine("A.A1V");
  keys.typeLine("Y");
  answerColours("2", "7", "3");
  test::FailingFiles files(test::FileCall::Write, 1, ENOSPC);
  try {
    runConfigEditor(console, files.layer());
    ADD_FAILURE() << "a full disk went unreported";
  } catch (const std::system_error& error) {
    EXPECT_STREQ(error.what(), "cannot write ZEMBRAVA.ACF: No space left on device");
  }
  EXPECT_EQ(written(), "OLD.A1V\r\n 1\r\n 2\r\n 3\r\n");
  // Counts the entries in the folder: the old file is the one; a temporary file left behind by the
  // failed save would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ConfigEditorTest, CtrlCAtAnyQuestionWritesNothing) {
  keys.typeLine("A.A1V");
  keys.typeLine("Y");
  keys.typeLine("2");
  // The break comes at the second colour, with a name and one colour already accepted; the file
  // must not be started before the last answer is in.
  keys.press(Key{Key::Kind::Interrupt, 0});
  EXPECT_THROW(runConfigEditor(console), Interrupted);
  EXPECT_FALSE(std::filesystem::exists("ZEMBRAVA.ACF"));
}

}  // namespace
}  // namespace zem
