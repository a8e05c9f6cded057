/*
 * Checks what Screen does with text, colours and bounds by writing to a fresh screen and reading
 * the cells back. Rows and columns both count from 1, and a row has 80 columns. Writing moves a
 * cursor that wraps at the right edge, and a text window limits which rows scroll or clear, so the
 * tests put text outside the window too and expect it to survive.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>

namespace zem {
namespace {

// The full row and the line end together move down one row: the cursor stands on row 2, not row 3.
TEST(Screen, RowOfExactlyEightyThenLineEndLeavesNoEmptyRow) {
  Screen screen(25);
  screen.writeLine(std::string(80, 'x'));
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  screen.writeText("y");
  EXPECT_EQ(screen.text(2, 1, 1), "y");
}

// Starting at column 79, "a" and "b" fill columns 79 and 80, and "c" goes to row 4, column 1,
// which leaves the cursor at column 2.
TEST(Screen, CharacterAfterColumnEightyWrapsToNextRow) {
  Screen screen(25);
  screen.moveCursor(3, 79);
  screen.writeText("abc");
  EXPECT_EQ(screen.text(3, 79, 2), "ab");
  EXPECT_EQ(screen.text(4, 1, 1), "c");
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(Screen, LineEndOnLastWindowRowScrollsOnlyTheWindow) {
  Screen screen(43);
  screen.moveCursor(36, 1);
  screen.writeText("outside");
  screen.setTextWindow(37, 42);
  // Each window row gets its own text so that a scroll by one shows: "row38" must end up on row 37
  // and "row42" on row 41.
  for (int r = 37; r <= 42; ++r) {
    screen.moveCursor(r, 1);
    screen.writeText("row" + std::to_string(r));
  }
  screen.moveCursor(43, 1);
  screen.writeText("below");
  // Set only after the other rows are written, so a red background on row 42 can come only from
  // the scroll.
  screen.setColours(Colour::LightGrey, Colour::Red);
  screen.moveCursor(42, 10);
  screen.lineEnd();
  EXPECT_EQ(screen.text(36, 1, 7), "outside");
  EXPECT_EQ(screen.text(37, 1, 5), "row38");
  EXPECT_EQ(screen.text(41, 1, 5), "row42");
  EXPECT_EQ(screen.text(42, 1, 5), "     ");
  EXPECT_EQ(screen.bg(42, 1), 4) << "the new row is blank in the current background";
  EXPECT_EQ(screen.text(43, 1, 5), "below");
  EXPECT_EQ(screen.cursorRow(), 42);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Screen, ClearTextWindowLeavesOtherRowsAndHomesToWindowTop) {
  Screen screen(43);
  screen.moveCursor(1, 1);
  screen.writeText("top");
  screen.setTextWindow(37, 42);
  screen.moveCursor(40, 5);
  screen.writeText("gone");
  screen.clearTextWindow();
  EXPECT_EQ(screen.text(1, 1, 3), "top");
  EXPECT_EQ(screen.text(40, 5, 4), "    ");
  EXPECT_EQ(screen.cursorRow(), 37);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// A background keeps only the eight dark colours: LightBlue shows as 1 and LightCyan as 3, while
// the foreground keeps its full range, as White does with 15.
TEST(Screen, ColoursFoldBackgroundAndMarkBlink) {
  Screen screen(25);
  screen.setColours(Colour::Cyan, Colour::LightBlue, Blink::On);
  screen.writeText("x");
  EXPECT_EQ(screen.fg(1, 1), 3);
  EXPECT_TRUE(screen.blink(1, 1));
  EXPECT_EQ(screen.bg(1, 1), 1);
  screen.setColours(Colour::White, Colour::LightCyan);
  screen.writeText("y");
  EXPECT_EQ(screen.fg(1, 2), 15);
  EXPECT_FALSE(screen.blink(1, 2));
  EXPECT_EQ(screen.bg(1, 2), 3);
}

TEST(Screen, CursorOutsideTheScreenIsRefused) {
  Screen screen(25);
  EXPECT_THROW(screen.moveCursor(26, 1), std::out_of_range);
  EXPECT_THROW(screen.moveCursor(1, 81), std::out_of_range);
  EXPECT_THROW(screen.moveCursor(0, 1), std::out_of_range);
}

TEST(Screen, RowCellsAreTheCellsOfTheRow) {
  Screen screen(25);
  screen.setColours(Colour::Yellow, Colour::Blue);
  screen.moveCursor(7, 1);
  screen.writeText("a");
  screen.moveCursor(7, 80);
  screen.writeText("z");
  // Column c is at index c - 1, so cells[79] is column 80.
  const std::span<const Cell> cells = screen.rowCells(7);
  ASSERT_EQ(cells.size(), 80u);
  EXPECT_EQ(cells[0], screen.cell(7, 1));
  EXPECT_EQ(cells[0].ch, 'a');
  EXPECT_EQ(cells[79].ch, 'z');
  EXPECT_EQ(cells[79].fg, 14);
  EXPECT_EQ(cells[1], screen.cell(7, 2));
  EXPECT_THROW(screen.rowCells(0), std::out_of_range);
  EXPECT_THROW(screen.rowCells(26), std::out_of_range);
}

TEST(Screen, ResizeClearsAndMakesTheWholeScreenTheWindow) {
  Screen screen(25);
  // A small window first, so that the bounds 1 and 43 can come only from the resize.
  screen.setTextWindow(3, 5);
  screen.writeText("old");
  screen.resize(43);
  EXPECT_EQ(screen.rows(), 43);
  EXPECT_EQ(screen.windowTop(), 1);
  EXPECT_EQ(screen.windowBottom(), 43);
  EXPECT_EQ(screen.text(3, 1, 3), "   ");
}

}  // namespace
}  // namespace zem
