/*
 * Builds the text rows of a bank listing: bankListRows walks the rows and, within each, the
 * columns, while voiceCell formats the single voice.
 */
#include "library/bank_list.h"

#include "text/text_forms.h"

namespace zem {
namespace {

constexpr int kRowsPerColumn = 32;
constexpr int kColumns = kVoicesPerBank / kRowsPerColumn;

std::string voiceCell(const BankVoices& voices, int number) {
  const VoiceRecord& record = voices.at(static_cast<std::size_t>(number - 1));
  return numberText(number) + " " + voiceName(record) + " " + categoryCode(voiceCategory(record));
}

}  // namespace

std::vector<std::string> bankListRows(const BankVoices& voices) {
  std::vector<std::string> rows;
  rows.reserve(kRowsPerColumn);
  for (int row = 1; row <= kRowsPerColumn; ++row) {
    // The extra blank lines the one-digit voices up with the two-digit ones below them.
    std::string line = row < 10 ? " " : "";
    for (int column = 0; column < kColumns; ++column) {
      if (column > 0) line += "  ";
      // Numbers run down the columns, so neighbours in a row are 32 apart: row 1 holds voices 1,
      // 33, 65 and 97.
      line += voiceCell(voices, row + column * kRowsPerColumn);
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

}  // namespace zem
