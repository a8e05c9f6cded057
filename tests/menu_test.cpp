/*
 * Types selections into the main menu through a scripted harness and checks where each one leads.
 * With no keys left, a run ends as Waiting and the screen can be read as the user would see it; it
 * ends as Returned when the menu itself returns. The menu and the commands it starts work in the
 * text window of rows 37 to 42, and the area above must stay as it was.
 */
#include "shell/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"

namespace zem {
namespace {

class MenuTest : public ::testing::Test {
 protected:
  // Runs the menu with one typed selection and reports whether it was taken.
  bool taken(const std::string& selection) {
    // A new harness for each selection, so that no exit state or leftover key from an earlier one
    // can count. A refused selection leaves the menu asking again, so the run does not end as
    // Returned.
    test::CommandHarness fresh;
    fresh.keys.typeLine(selection);
    const test::Outcome outcome = fresh.run(runMainMenu);
    return outcome == test::Outcome::Returned && fresh.librarian.exitState == ExitState::Asked;
  }
  test::CommandHarness h;
};

TEST_F(MenuTest, MenuLinesPromptAndColours) {
  EXPECT_EQ(h.run(runMainMenu), test::Outcome::Waiting);
  EXPECT_EQ(h.row(37),
            "  L - Load File      CN- Change Name      C - Copy Voice     V - View Bank"
            "      ");
  EXPECT_EQ(h.row(40).substr(0, 70),
            "  T - Thin Dupes     K - Kill Voice       DK- Drum Kits      E - Exit ");
  EXPECT_EQ(h.row(41), std::string(80, ' '));
  EXPECT_EQ(h.row(42).substr(0, 47), "                         Enter Your Selection? ");
  // The prompt fills 47 columns, so typing starts in the 48th.
  EXPECT_EQ(h.screen().cursorColumn(), 48);
  EXPECT_EQ(h.screen().fg(37, 3), 3);
  EXPECT_EQ(h.screen().windowTop(), 37);
  EXPECT_EQ(h.screen().windowBottom(), 42);
}

TEST_F(MenuTest, SelectionsAreWholeWordsInAnyCase) {
  EXPECT_TRUE(taken("E"));
  EXPECT_TRUE(taken("e"));
  EXPECT_TRUE(taken("  e  "));
  EXPECT_FALSE(taken("EX"));
  EXPECT_FALSE(taken("E1"));
  // Blanks around a selection are dropped but those inside it are not, so "E X" is a different
  // word from E.
  EXPECT_FALSE(taken("E X"));
  EXPECT_FALSE(taken(""));
}

// Each selection against a text its command shows in the window, or the menu's own prompt
// again for a selection that names no command.
TEST_F(MenuTest, SelectionsStartTheirCommands) {
  const std::pair<const char*, const char*> cases[] = {
      {"l", "Load File Option"},
      {" L ", "Load File Option"},
      {"L1", "Enter Your Selection?"},
      {"LOAD", "Enter Your Selection?"},
      {"d", "View Current Directory"},
      {"w", "Save Voice File Option"},
      {"t", "Thin Out Duplicate Voices"},
      {"cn", "Change Voice Name Option"},
      {"cc", "Change Voice Catagory Option"},
      {"cv", "Compare Voice Option"},
      {"k", "Kill Voice"},
      {"c", "Voice Copy Option"},
      {"cb", "Bank Copy Option"},
      {"C B", "Enter Your Selection?"},
      {"cr", "Range Copy Option"},
      {"dk", "Drum Kit 1 - "},
      {"v", "Select Bank To View"},
      {"s", "Bank Sort Option"},
      {"p", "Bank Print Option"},
      {"CoLoR", "1-Blue"},
      {"u", "Nothing to undo."},
      {"r", "Nothing to redo."},
      {"?", "More Commands: this list"},
      {"Q", "Enter Your Selection?"},
  };
  for (auto [selection, shown] : cases) {
    test::ScopedWorkDir dir;  // Directory lists nothing here
    test::CommandHarness fresh;
    fresh.keys.typeLine(selection);
    fresh.run(runMainMenu);
    bool found = false;
    // The whole window is searched because the commands do not put their texts in the same row.
    for (int r = 37; r <= 42; ++r) found = found || fresh.row(r).find(shown) != std::string::npos;
    EXPECT_TRUE(found) << selection;
    // Only E may ask for the exit, and it is not among these cases.
    EXPECT_EQ(fresh.librarian.exitState, ExitState::Running) << selection;
  }
}

TEST_F(MenuTest, UnknownSelectionShowsTheMenuAgainWithoutRedrawingAbove) {
  // Stands in for the voice grid above the window. If the menu cleared the whole screen after the
  // unknown ZZ, this text would be gone.
  h.console.moveCursor(5, 5);
  h.console.writeText("grid");
  h.console.setTextWindow(37, 42);
  h.keys.typeLine("ZZ");
  h.keys.typeLine("e");
  EXPECT_EQ(h.run(runMainMenu), test::Outcome::Returned);
  EXPECT_EQ(h.librarian.exitState, ExitState::Asked);
  EXPECT_EQ(h.screen().text(5, 5, 4), "grid");
}

TEST_F(MenuTest, CommaAsksAgainBehindTheRepeatedPrompt) {
  // The comma makes two answers where one is asked for. The menu replies as BASIC's INPUT does and
  // repeats the prompt, so the message ends up in the row above it.
  h.keys.typeLine("a,b");
  EXPECT_EQ(h.run(runMainMenu), test::Outcome::Waiting);
  EXPECT_EQ(h.row(41).substr(0, 15), "Redo from start");
  EXPECT_EQ(h.row(42).substr(0, 47), "                         Enter Your Selection? ");
}

}  // namespace
}  // namespace zem
