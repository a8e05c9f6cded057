#include "console/directory_listing.h"

#include <algorithm>
#include <vector>

#include "console/console.h"

namespace zem {
namespace {

constexpr std::size_t kColumnWidth = 16;
constexpr std::size_t kNamesPerRow = 5;
constexpr std::size_t kRowWidth = kColumnWidth * kNamesPerRow;

/// Screen rows of names and, for each row, how many names stand on it and on the rows before.
struct NameRows {
  std::vector<std::string> rows;
  std::vector<std::size_t> namesThrough;
};

/// A name longer than a column takes as many columns as it needs, so that every name can be
/// read in full and typed again.
NameRows layOut(std::span<const std::string> names) {
  NameRows out;
  std::size_t column = kNamesPerRow;
  for (const std::string& name : names) {
    const std::string shown = name.substr(0, kRowWidth - 1);
    const std::size_t columns = shown.size() / kColumnWidth + 1;
    if (column + columns > kNamesPerRow) {
      out.rows.emplace_back();
      out.namesThrough.push_back(out.namesThrough.empty() ? 0 : out.namesThrough.back());
      column = 0;
    }
    out.rows.back().resize(column * kColumnWidth, ' ');
    out.rows.back() += shown;
    ++out.namesThrough.back();
    column += columns;
  }
  return out;
}

}  // namespace

void showNameColumns(Console& console, std::span<const std::string> names,
                     std::optional<std::uintmax_t> freeBytes, int firstRow, int lastRow) {
  const NameRows laidOut = layOut(names);
  const auto fitting = static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 1));
  const bool allFit = laidOut.rows.size() <= fitting;
  const std::size_t shownRows = allFit ? laidOut.rows.size() : fitting - 1;
  console.moveCursor(firstRow, 1);
  for (std::size_t r = 0; r < shownRows; ++r) console.writeLine(laidOut.rows[r]);
  if (!allFit) {
    const std::size_t shownNames = shownRows == 0 ? 0 : laidOut.namesThrough[shownRows - 1];
    console.writeLine("... and " + std::to_string(names.size() - shownNames) + " more not shown");
  }
  if (freeBytes) console.writeLine("   " + std::to_string(*freeBytes) + " bytes free");
}

}  // namespace zem
