/*
 * Checks the console's prompts, line editor, key waits, status line and screen switch by feeding
 * scripted keys and reading the cells back from its screen. Keys are queued before the call that
 * uses them, and a call that wants a key the script lacks throws ScriptEnded, which serves as
 * proof that it waited. Keys marked duringDelay are typed ahead: they don't end a wait but stay
 * for the next reading. Scrolling moves rows 37 to 42 in the fixture's window, which leaves row 43
 * for status text and completion lists.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/session.h"
#include "testing/fake_platform.h"
#include "testing/fake_printer.h"

namespace zem {
namespace {

using test::FakeClock;
using test::ScriptedTerminal;

// A console as the menu leaves it: 43 rows, text window 37 to 42, cursor on row 42.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : keys(clock), console(keys, clock, printer, 43) {
    console.setTextWindow(37, 42);
    // From row 40 two lines can be ended before the window scrolls; tests that depend on another
    // row move the cursor first.
    console.moveCursor(40, 1);
  }
  std::string row(int r) const { return console.screen().text(r, 1, 80); }

  FakeClock clock;
  ScriptedTerminal keys;
  test::FakePrinter printer{clock};
  Console console;
};

// The start column is (80 - length) / 2, rounded down: 18 characters start at 31, 15 at 32 and 64
// at 8.
TEST_F(ConsoleTest, CentredMessagesStartAtTheirColumns) {
  const std::pair<const char*, int> cases[] = {
      {"Operation aborted!", 31},
      {"File Not Found!", 32},
      {"Error writing Destination File - Disk Full or Invalid path/file.", 8}};
  for (auto [text, column] : cases) {
    console.moveCursor(38, 1);
    console.showCentred(text);
    EXPECT_EQ(console.screen().text(38, column, static_cast<int>(std::string(text).size())), text);
    EXPECT_EQ(console.cursorRow(), 39);
  }
}

// The prompt fills columns 21 to 58; one column stays free and the answer starts at 60.
TEST_F(ConsoleTest, CentredPromptAnswerStartsTwoColumnsAfterThePrompt) {
  keys.typeLine("y");
  const std::string answer = console.askText("Are you sure you want to exit? (Y/N): ");
  EXPECT_EQ(answer, "y");
  EXPECT_EQ(console.screen().text(40, 21, 38), "Are you sure you want to exit? (Y/N): ");
  EXPECT_EQ(console.screen().text(40, 60, 1), "y");
  EXPECT_EQ(console.cursorRow(), 41);
}

TEST_F(ConsoleTest, CentredPromptOnLastWindowRowScrollsAndAnswersBehindIt) {
  console.moveCursor(42, 1);
  keys.typeLine("12");
  EXPECT_EQ(console.askNumber("Enter Voice Number to edit:"), 12.0f);
  // The prompt scrolled up to row 41 and the answer was typed behind it there.
  EXPECT_EQ(console.screen().text(41, 26, 27), "Enter Voice Number to edit:");
  EXPECT_EQ(console.screen().text(41, 54, 2), "12");
  EXPECT_EQ(console.cursorRow(), 42);
}

// The centred prompt isn't shown again after a refusal, so row 40 has the new answer alone. Blanks
// round a number are accepted.
TEST_F(ConsoleTest, RefusedCentredAnswerIsRetypedFromColumnOne) {
  console.moveCursor(38, 1);
  keys.typeLine("7x");
  keys.typeLine(" 7 ");
  EXPECT_EQ(console.askNumber("Enter Voice Number to edit:"), 7.0f);
  EXPECT_EQ(console.screen().text(39, 1, 15), "Redo from start");
  EXPECT_EQ(console.screen().text(40, 1, 3), " 7 ");
}

TEST_F(ConsoleTest, RefusedInlineAnswerRepeatsPromptAndQuestionMark) {
  console.moveCursor(37, 1);
  // A comma makes even a text answer unacceptable, so the whole question is asked again on a new
  // row.
  keys.typeLine("a,b");
  keys.typeLine("ok");
  EXPECT_EQ(console.readText("Name", true), "ok");
  EXPECT_EQ(row(37).substr(0, 9), "Name? a,b");
  EXPECT_EQ(row(38).substr(0, 15), "Redo from start");
  EXPECT_EQ(row(39).substr(0, 8), "Name? ok");
}

TEST_F(ConsoleTest, EmptyNumberAnswerIsZero) {
  keys.pressEnter();
  EXPECT_EQ(console.readNumber("n", false), 0.0f);
}

TEST_F(ConsoleTest, LineEditorEchoesErasesAndIgnoresKeysThatTypeNothing) {
  console.moveCursor(37, 1);
  keys.type("abc");
  keys.press(Key{Key::Kind::Backspace, 0});
  keys.pressOther();
  keys.type("d");
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false), "abd");
  // The "d" takes the cell of the erased "c"; the blank behind it shows that the other key put
  // nothing on the row.
  EXPECT_EQ(row(37).substr(0, 4), "abd ");
}

// The answer is full at 11 + 3 * 80 + 4 = 255 characters; Backspace still works on it and leaves
// 254. Four wraps and the line end scroll five times, which lifts the first row from 42 to 37.
TEST_F(ConsoleTest, LongAnswerWrapsScrollsAndStopsAtItsLimit) {
  console.moveCursor(42, 70);
  keys.type(std::string(300, 'x'));
  keys.press(Key{Key::Kind::Backspace, 0});
  keys.pressEnter();
  const std::string answer = console.readText("", false);
  EXPECT_EQ(answer.size(), Console::kMaxAnswerLength - 1);
  // 11 characters on the first row, 80 on each of the next three, then 4 less the one
  // erased; every wrap and the final line end scrolled the window.
  EXPECT_EQ(console.screen().text(37, 70, 11), std::string(11, 'x'));
  for (int r = 38; r <= 40; ++r) EXPECT_EQ(row(r), std::string(80, 'x'));
  EXPECT_EQ(row(41), "xxx" + std::string(77, ' '));
  EXPECT_EQ(row(42), std::string(80, ' '));
}

TEST_F(ConsoleTest, PressAnyKeyShowsThenErasesItsMessage) {
  console.moveCursor(39, 1);
  keys.pressOther();
  console.pressAnyKey();
  EXPECT_EQ(console.screen().text(39, 26, 28), std::string(28, ' '));
  EXPECT_EQ(console.cursorRow(), 39);
  // The cursor stays behind the erased text, 26 + 28 = 54, and doesn't go to a new row.
  EXPECT_EQ(console.screen().cursorColumn(), 54);
}

TEST_F(ConsoleTest, PressAnyKeyWaitsWithItsMessageOnShow) {
  console.moveCursor(39, 1);
  EXPECT_THROW(console.pressAnyKey(), test::ScriptEnded);
  EXPECT_EQ(console.screen().text(39, 26, 28), "Press Any Key to Continue...");
}

TEST_F(ConsoleTest, WaitForKeyLeavesItsKeyForTheNextReader) {
  keys.type("L");
  console.waitForKey();
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false), "L");
}

// waitForKey leaves its key pending and pressAnyKey takes that one, so a wait followed by a pause
// costs the user a single key.
TEST_F(ConsoleTest, PressAnyKeyAfterWaitForKeyEndsAtOnce) {
  keys.pressOther();
  console.waitForKey();
  console.pressAnyKey();  // would throw ScriptEnded if it waited
  EXPECT_TRUE(keys.scriptEmpty());
}

TEST_F(ConsoleTest, KeysTypedDuringAPauseDoNotEndAWaitButReachTheReader) {
  // The delay meets "a" first, yet the key isn't lost: the wait ignores it, and the reader gets
  // both keys in the order typed.
  keys.press(Key::character('a'), /*duringDelay=*/true);
  keys.press(Key::character('b'));
  keys.pressEnter();
  console.delaySeconds(0.5);
  console.waitForKey();  // ends on 'b', typed after it began
  EXPECT_EQ(console.readText("", false), "ab");
}

TEST_F(ConsoleTest, KeysTypedAheadWhileBusyDoNotEndAWait) {
  keys.press(Key::character('a'), /*duringDelay=*/true);  // still in the terminal's buffer
  keys.press(Key::character('b'));
  console.waitForKey();
  // Enter is queued after this check, since an Enter already in the script would keep it from
  // being empty.
  EXPECT_TRUE(keys.scriptEmpty()) << "the wait ended on b, pressed after it began";
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false), "ab");
}

TEST_F(ConsoleTest, DelayWaitsAtLeastItsTime) {
  const double start = clock.now();
  console.delaySeconds(0.04);
  EXPECT_GE(clock.now() - start, 0.04);
  EXPECT_LT(clock.now() - start, 0.05);
}

TEST_F(ConsoleTest, CtrlCInterruptsAPrompt) {
  keys.type("ab");
  keys.press(Key{Key::Kind::Interrupt, 0});
  EXPECT_THROW(console.readText("", false), Interrupted);
}

TEST_F(ConsoleTest, EscAtAnyAnswerCancelsIt) {
  const std::function<void(Console&)> readings[] = {
      [](Console& c) { c.readText("Name", true); },
      [](Console& c) { c.readNumber("Number", true); },
      [](Console& c) { c.askText("Are you sure you want to exit? (Y/N): "); },
      [](Console& c) { c.askNumber("Enter Voice Number to edit:"); },
      [](Console& c) {
        c.readText("File", false, [](std::string_view t) -> Completion {
          return {std::string(t), {}};
        });
      },
  };
  // Each reading gets the same script: "12" is dropped with the Esc, and the line queued behind it
  // must come whole to the next reading, so Esc must not empty the waiting keys.
  for (const auto& reading : readings) {
    keys.type("12");
    keys.press(Key{Key::Kind::Escape, 0});
    keys.typeLine("never read");
    EXPECT_THROW(reading(console), Cancelled);
    EXPECT_EQ(console.readText("", false), "never read") << "the keys after Esc stay waiting";
  }
}

TEST_F(ConsoleTest, EscIsAnOrdinaryKeyAtWaits) {
  keys.press(Key{Key::Kind::Escape, 0});
  console.pressAnyKey();
  EXPECT_TRUE(keys.scriptEmpty());
  // A key wait leaves its key waiting, Esc included, for the reading that follows.
  keys.press(Key{Key::Kind::Escape, 0});
  console.waitForKey();
  EXPECT_THROW(console.readText("", false), Cancelled);
}

TEST_F(ConsoleTest, WaitForKeyAndTakeLeavesNothingForTheNextReader) {
  keys.press(Key::character('L'));
  console.waitForKeyAndTake();
  EXPECT_THROW(console.pressAnyKey(), test::ScriptEnded) << "the pause waits for a key of its own";
  // "b" ends the wait and is removed; "a" was typed ahead and stays, so the answer is "a" and not
  // "ab".
  keys.press(Key::character('a'), /*duringDelay=*/true);  // typed ahead: stays for the reader
  keys.press(Key::character('b'));
  keys.pressEnter();
  console.waitForKeyAndTake();
  EXPECT_EQ(console.readText("", false), "a");
}

TEST_F(ConsoleTest, TabTypesATabWhereNothingCompletes) {
  console.moveCursor(37, 1);
  keys.type("a\tb");
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false), "a\tb");
  EXPECT_EQ(console.screen().cell(37, 2).ch, '\t');
}

// A completer that answers from a table and remembers what it was given.
struct TableCompleter {
  std::map<std::string, Completion> answers;
  std::vector<std::string> asked;
  Completer function() {
    // Captures this, so the table must outlive the reading that uses the function.
    return [this](std::string_view typed) {
      asked.emplace_back(typed);
      const auto found = answers.find(std::string(typed));
      // Unknown text comes back unchanged with no candidates, so Tab then changes nothing.
      return found == answers.end() ? Completion{std::string(typed), {}} : found->second;
    };
  }
};

TEST_F(ConsoleTest, TabCompletesTheAnswerAndEnterReturnsItAsCompleted) {
  TableCompleter completer{{{"my", {"MYBANK.A1V", {}}}}, {}};
  console.moveCursor(38, 1);
  keys.type("my");
  keys.type("\t");
  keys.pressEnter();
  EXPECT_EQ(console.readText("File? ", false, completer.function()), "MYBANK.A1V");
  EXPECT_EQ(completer.asked, std::vector<std::string>{"my"});
  EXPECT_EQ(row(38), test::rowWith(1, "File? MYBANK.A1V"));
  EXPECT_EQ(row(43), std::string(80, ' ')) << "one match lists nothing";
}

TEST_F(ConsoleTest, SeveralCandidatesAreListedOnRow43) {
  TableCompleter completer{{{"b", {"Bank", {"Bank1.a1v", "BANK2.A1V"}}}}, {}};
  console.moveCursor(38, 1);
  // Tab turns "b" into "Bank", the start both names share apart from case, and "1" is typed behind
  // it. Enter returns that text as it stands and doesn't pick Bank1.a1v from the list.
  keys.type("b\t1");
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false, completer.function()), "Bank1");
  EXPECT_EQ(row(38), test::rowWith(1, "Bank1"));
  EXPECT_EQ(row(43), test::rowWith(1, "Bank1.a1v  BANK2.A1V"));
  EXPECT_EQ(console.screen().fg(43, 1), static_cast<int>(Colour::Grey));
  EXPECT_EQ(console.cursorRow(), 39);
}

TEST_F(ConsoleTest, ALaterTabThatListsNothingGivesRow43Back) {
  TableCompleter completer{
      {{"b", {"Bank", {"Bank1.a1v", "BANK2.A1V"}}}, {"Bank1", {"Bank1.a1v", {}}}}, {}};
  console.writeStatusLine("U Undo  R Redo");
  console.moveCursor(38, 1);
  // The first Tab covers the status line with two names; the second, with nothing to list, must
  // bring the status text back.
  keys.type("b\t");
  keys.type("1\t");
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false, completer.function()), "Bank1.a1v");
  EXPECT_EQ(row(43), test::rowWith(1, "U Undo  R Redo"));
  EXPECT_EQ(console.screen().fg(43, 1), static_cast<int>(Colour::Grey));
}

// From column 70 the 21 characters fill 11 cells of row 40 and 10 of row 41. Fifteen erasures must
// go back over the wrap, leaving 6 characters on row 40 and row 41 blank. A completion of 300
// characters is cut at the same limit as typing.
TEST_F(ConsoleTest, CompletedAnswerErasesAcrossItsWrapAndKeepsItsLimit) {
  const std::string longName(20, 'n');
  TableCompleter completer{{{"x", {"x" + longName, {}}}, {"y", {std::string(300, 'y'), {}}}}, {}};
  console.moveCursor(40, 70);
  keys.type("x\t");
  for (int i = 0; i < 15; ++i) keys.press(Key{Key::Kind::Backspace, 0});
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false, completer.function()), "x" + std::string(5, 'n'));
  EXPECT_EQ(console.screen().text(40, 70, 11), "x" + std::string(5, 'n') + std::string(5, ' '));
  EXPECT_EQ(row(41), std::string(80, ' '));

  console.moveCursor(37, 1);
  keys.type("y\t");
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false, completer.function()).size(), Console::kMaxAnswerLength);
}

TEST_F(ConsoleTest, CandidatesScrollingWithTheAnswersAreTakenAwayAfterThem) {
  const Completion several{"B", {"B1", "B2"}};
  TableCompleter completer{{{"", several}}, {}};
  // A whole-screen window, as the configuration editor has: row 43 moves with the answers.
  console.setWholeScreenWindow();
  console.moveCursor(20, 1);
  keys.type("\t");
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false, completer.function()), "B");
  // In the fixture's own window the list stays after Enter; here it's removed, or later scrolling
  // would carry it up among the answers.
  EXPECT_EQ(row(43), std::string(80, ' '));
  // The answer typed on row 43 itself: nothing is listed over it.
  console.moveCursor(43, 1);
  keys.type("\t");
  keys.pressEnter();
  EXPECT_EQ(console.readText("", false, completer.function()), "B");
  EXPECT_EQ(row(42), test::rowWith(1, "B"));
}

TEST_F(ConsoleTest, RandomInRangeGivesEveryValueAndNothingElse) {
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) {
    clock.advance(0.013);
    seen.insert(console.randomInRange(1, 15));
  }
  // The set is sorted, so 15 distinct whole numbers with 1 as the lowest and 15 as the highest
  // leave no room for one from outside.
  EXPECT_EQ(seen.size(), 15u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 15);
}

TEST_F(ConsoleTest, StatusLineLeavesCursorColoursAndWindowAsTheyWere) {
  console.setColours(Colour::Cyan, Colour::Blue, Blink::On);
  console.moveCursor(42, 80);
  console.writeText("x");  // the cursor now waits to wrap
  console.writeStatusLine("why it failed");
  EXPECT_EQ(row(43), "why it failed" + std::string(67, ' '));
  EXPECT_EQ(console.screen().fg(43, 1), 8);
  EXPECT_EQ(console.screen().bg(43, 1), 0);
  EXPECT_FALSE(console.screen().blink(43, 1));
  // Blink adds 16 to the colour number, so blinking cyan reads 19.
  EXPECT_EQ(console.screen().foreground(), 16 + 3);
  EXPECT_EQ(console.screen().background(), 1);
  EXPECT_EQ(console.cursorRow(), 42);
  // Column 81 stands for a wrap still to come after column 80 was written; putting the cursor back
  // at 80 would let the next character overwrite the "x".
  EXPECT_EQ(console.screen().cursorColumn(), 81);
  console.writeLine();  // the window 37 to 42 scrolls, row 43 stays
  EXPECT_EQ(console.cursorRow(), 42);
  EXPECT_EQ(row(43).substr(0, 13), "why it failed");

  console.writeStatusLine(std::string(90, 'w'));
  EXPECT_EQ(row(43), std::string(80, 'w')) << "cut at the row's end, never wrapped";
  EXPECT_EQ(console.cursorRow(), 42);
}

// Starts from 25 rows and other colours, so a switch that kept the old text, colours or window
// bottom would show.
TEST_F(ConsoleTest, SwitchTo43RowsClearsAndResetsColours) {
  Console small(keys, clock, printer, 25);
  small.setColours(Colour::LightCyan, Colour::Blue);
  small.writeText("title");
  small.switchTo43Rows();
  EXPECT_EQ(small.screen().rows(), 43);
  EXPECT_EQ(small.screen().text(1, 1, 5), "     ");
  EXPECT_EQ(small.screen().foreground(), 7);
  EXPECT_EQ(small.screen().background(), 0);
  EXPECT_EQ(small.screen().windowBottom(), 43);
}

}  // namespace
}  // namespace zem
