#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

/// The 16 text colours, by their numbers.
enum class Colour : std::uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Purple,
  Orange,
  LightGrey,
  Grey,
  LightBlue,
  LightGreen,
  LightCyan,
  Pink,
  LightPurple,
  Yellow,
  White,
};

/// Whether text written from now on blinks.
enum class Blink : bool { Off, On };

/// The colour a number 0 to 15 stands for (a setting or a random pick); higher bits are dropped.
constexpr Colour colourNumbered(long long number) {
  return static_cast<Colour>(number & 15);
}

/// One character cell: a code page 437 byte and its colours.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  ///< 0 to 15
  std::uint8_t bg = 0;  ///< 0 to 7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

/// The virtual text screen: 80 columns of cells, a cursor with colours, and a text window
/// that scrolls. Rows and columns count from 1.
class Screen {
 public:
  static constexpr int kColumns = 80;

  explicit Screen(int rows);

  int rows() const { return rows_; }
  /// New size; clears every cell and makes the whole screen the text window.
  void resize(int rows);

  void clearScreen();
  void clearTextWindow();
  void setTextWindow(int top, int bottom);
  void setWholeScreenWindow();
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }

  /// Moves the cursor; a cell outside the screen throws std::out_of_range.
  void moveCursor(int row, int column);
  void moveCursor(int column);
  /// Puts the cursor back where cursorRow and cursorColumn found it, pending wrap included.
  void restoreCursor(int row, int column);
  int cursorRow() const { return row_; }
  /// 1 to 80, or 81 after a character was written in column 80 (the pending wrap).
  int cursorColumn() const { return column_; }

  /// Backgrounds have eight values: a bright one shows as its dark twin.
  void setColours(Colour foreground, Colour background, Blink blink = Blink::Off);
  int foreground() const { return fg_ + (blink_ ? 16 : 0); }
  int background() const { return bg_; }

  void writeText(std::string_view text);
  void writeLine(std::string_view text = {});
  void writeChar(std::uint8_t ch);
  void lineEnd();

  const Cell& cell(int row, int column) const;
  /// The 80 cells of a row, column 1 first; a row outside the screen throws std::out_of_range.
  std::span<const Cell> rowCells(int row) const;
  std::string text(int row, int column, int length) const;
  int fg(int row, int column) const { return cell(row, column).fg; }
  int bg(int row, int column) const { return cell(row, column).bg; }
  bool blink(int row, int column) const { return cell(row, column).blink; }

  /// How often the text window has scrolled; lets the line editor follow its answer.
  std::uint64_t scrollCount() const { return scrolls_; }
  /// Changes with every write, so a backend can skip presenting an unchanged screen.
  std::uint64_t version() const { return version_; }

 private:
  Cell blankCell() const;
  Cell& at(int row, int column);
  void blankRows(int first, int last);

  int rows_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
  bool blink_ = false;
  int windowTop_ = 1;
  int windowBottom_;
  std::uint64_t scrolls_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace zem
