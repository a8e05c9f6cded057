/*
 * Paints the fixed parts of the 80-column screen around the text window. drawMainScreen lays down
 * the frame with empty cells and the status texts; drawBankGrid then fills those cells with the
 * voices of the current bank, so it has to come second. Both place their text by row and column
 * numbers that must agree with the frame. drawStatusRow stands apart and uses up the pending notes
 * as it shows them.
 */
#include "shell/main_screen.h"

#include <string>

#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr char kShade = static_cast<char>(177);
const std::string kShadeRow(80, kShade);
constexpr int kGridRows = 32;
constexpr int kGridColumns = 4;
constexpr int kFirstGridRow = 4;
constexpr std::string_view kHint =
    "U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  ? More commands";

Colour colour(double setting) {
  return colourNumbered(roundHalfEven(setting));
}

// Four cells of a shade, 18 blanks and a shade fill the 80 columns exactly.
std::string frameRow() {
  std::string row;
  for (int k = 0; k < kGridColumns; ++k) row += kShade + std::string(18, ' ') + kShade;
  return row;
}

// The first column inside a cell, right of its left shade: 2, 22, 42 and 62 for grid columns 0 to
// 3.
int baseColumn(int gridColumn) {
  return 2 + 20 * gridColumn;
}

}  // namespace

void drawMainScreen(const Librarian& librarian, Console& console) {
  const Colour border = colour(librarian.settings.borderColour);
  const int bank = librarian.currentBank;
  console.setWholeScreenWindow();
  console.moveCursor(1, 1);
  console.setColours(border, Colour::Black);
  console.writeLine(kShadeRow);
  console.writeText(std::string(1, kShade));
  console.setColours(Colour::LightGrey, Colour::Black);
  console.writeText("Zemi-Brava W5/7" + std::string(63, ' '));
  console.setColours(border, Colour::Black);
  console.writeLine(std::string(1, kShade));
  // Writes over the blanks of row 2; the writeLine then leaves the cursor on row 3 for the shade
  // row.
  console.moveCursor(2, 23);
  console.setColours(Colour::White, Colour::Black);
  console.writeLine(" Bank:" + printedNumber(bank) +
                    "  File: " + upperCase(librarian.store.fileName(bank)) + std::string(6, ' '));
  console.setColours(border, Colour::Black);
  console.writeLine(kShadeRow);
  const std::string frame = frameRow();
  for (int r = 0; r < kGridRows; ++r) console.writeLine(frame);
  console.writeLine(kShadeRow);
  console.moveCursor(1, 1);
  console.setColours(Colour::Black, border);
  console.showCentred(librarian.store.savedFlag(bank) ? "SAVED: Y" : "SAVED: N");
  console.moveCursor(1, 2);
  // Banks are numbered from 0, so their count is the top number plus one.
  console.writeLine("Banks Avail:" + printedNumber(librarian.store.topBank() + 1));
  console.setColours(border, Colour::Black);
}

void drawStatusRow(Librarian& librarian, Console& console) {
  std::string& notes = librarian.statusNote;
  const std::size_t end = notes.find('\n');
  console.writeStatusLine(notes.empty() ? kHint : std::string_view(notes).substr(0, end));
  // Erased only after the writing, since the text shown is a view into this string. From "a\nb"
  // the first two characters go and "b" waits for the next call. Without a newline end is npos and
  // everything goes; end + 1 would wrap to 0 and erase nothing.
  notes.erase(0, end == std::string::npos ? end : end + 1);
}

void drawBankGrid(const Librarian& librarian, Console& console) {
  console.setColours(colour(librarian.settings.numberColour), Colour::Black);
  for (int k = 0; k < kGridColumns; ++k) {
    for (int i = 1; i <= kGridRows; ++i) {
      // Voices count from 1 down each column: i = 1, k = 1 is voice 33, at row 4, column 22.
      const std::string number = numberText(i + kGridRows * k);
      console.moveCursor(i + kFirstGridRow - 1, baseColumn(k));
      // Keeps the last three characters; the min stops the start from wrapping below zero on a
      // shorter text.
      console.writeLine(number.substr(number.size() - std::min<std::size_t>(3, number.size())));
    }
  }
  console.setColours(colour(librarian.settings.nameColour), Colour::Black);
  for (int k = 0; k < kGridColumns; ++k) {
    for (int i = 1; i <= kGridRows; ++i) {
      const VoiceRecord& record = librarian.store.voice(librarian.currentBank, i + kGridRows * k);
      console.moveCursor(i + kFirstGridRow - 1, baseColumn(k) + 4);
      console.writeLine(voiceName(record) + " " + categoryCode(voiceCategory(record)));
    }
  }
}

}  // namespace zem
