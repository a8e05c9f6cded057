/*
 * Keeps the text screen as one row-major vector of cells, with a cursor, current colours and a
 * text window. Text goes through writeChar, which wraps by way of lineEnd; lineEnd in turn scrolls
 * the window when the cursor is on its bottom row. Public positions are checked and throw, while
 * the private helpers rely on that.
 */
#include "console/screen.h"

#include <algorithm>
#include <stdexcept>

namespace zem {

Screen::Screen(int rows)
    : rows_(rows), cells_(static_cast<std::size_t>(rows) * kColumns), windowBottom_(rows) {}

// rows_ must be set first, because setWholeScreenWindow checks the new window against it. The
// current colours survive and fill the new cells.
void Screen::resize(int rows) {
  rows_ = rows;
  cells_.assign(static_cast<std::size_t>(rows) * kColumns, blankCell());
  setWholeScreenWindow();
  row_ = 1;
  column_ = 1;
  ++version_;
}

Cell Screen::blankCell() const {
  return Cell{' ', fg_, bg_, false};
}

// Unchecked, so callers must pass a position on the screen: row 2, column 1 is index 80.
Cell& Screen::at(int row, int column) {
  return cells_[static_cast<std::size_t>(row - 1) * kColumns +
                static_cast<std::size_t>(column - 1)];
}

const Cell& Screen::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) {
    throw std::out_of_range("cell outside the screen");
  }
  return cells_[static_cast<std::size_t>(row - 1) * kColumns +
                static_cast<std::size_t>(column - 1)];
}

std::span<const Cell> Screen::rowCells(int row) const {
  return {&cell(row, 1), static_cast<std::size_t>(kColumns)};
}

void Screen::blankRows(int first, int last) {
  const Cell blank = blankCell();
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= kColumns; ++c) at(r, c) = blank;
  }
  ++version_;
}

void Screen::clearScreen() {
  blankRows(1, rows_);
  row_ = 1;
  column_ = 1;
}

void Screen::clearTextWindow() {
  blankRows(windowTop_, windowBottom_);
  row_ = windowTop_;
  column_ = 1;
}

void Screen::setTextWindow(int top, int bottom) {
  if (top < 1 || bottom > rows_ || top > bottom) throw std::out_of_range("text window");
  windowTop_ = top;
  windowBottom_ = bottom;
  row_ = top;
  column_ = 1;
}

void Screen::setWholeScreenWindow() {
  setTextWindow(1, rows_);
}

void Screen::moveCursor(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) {
    throw std::out_of_range("cursor outside the screen");
  }
  row_ = row;
  column_ = column;
}

// Column 81, the pending wrap, would make moveCursor throw, so it checks column 80 instead and the
// real value is stored afterwards.
void Screen::restoreCursor(int row, int column) {
  moveCursor(row, column > kColumns ? kColumns : column);
  column_ = column;
}

void Screen::moveCursor(int column) {
  moveCursor(row_, column);
}

void Screen::setColours(Colour foreground, Colour background, Blink blink) {
  fg_ = static_cast<std::uint8_t>(foreground);
  blink_ = blink == Blink::On;
  bg_ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(background) & 7);
}

// With a window of rows 5 to 10, rows 6 to 10 are copied over 5 to 9 and row 10 is blanked; a
// one-row window is only blanked. Below the window the cursor moves down and stops at the last row
// without scrolling.
void Screen::lineEnd() {
  column_ = 1;
  if (row_ == windowBottom_) {
    std::copy(cells_.begin() + static_cast<std::ptrdiff_t>(windowTop_) * kColumns,
              cells_.begin() + static_cast<std::ptrdiff_t>(windowBottom_) * kColumns,
              cells_.begin() + static_cast<std::ptrdiff_t>(windowTop_ - 1) * kColumns);
    blankRows(windowBottom_, windowBottom_);
    ++scrolls_;
  } else if (row_ < rows_) {
    ++row_;
  }
}

void Screen::writeChar(std::uint8_t ch) {
  // The wrap waits for the next character, so exactly 80 characters followed by lineEnd advance
  // one row, not two.
  if (column_ > kColumns) lineEnd();
  at(row_, column_) = Cell{ch, fg_, bg_, blink_};
  ++column_;
  ++version_;
}

void Screen::writeText(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Screen::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
}

std::string Screen::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length; ++c) out += static_cast<char>(cell(row, c).ch);
  return out;
}

}  // namespace zem
