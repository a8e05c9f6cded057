#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zem {

class Console;

/// Shows, from column 1 of firstRow in the current colours, the names in columns of 16, five to
/// a row, then the free space on the row after them when it is known. Rows up to lastRow hold
/// names; when they do not all fit, lastRow says how many more were not shown.
void showNameColumns(Console& console, std::span<const std::string> names,
                     std::optional<std::uintmax_t> freeBytes, int firstRow, int lastRow);

}  // namespace zem
