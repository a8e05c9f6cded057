#pragma once

#include <string>
#include <string_view>

namespace zem {

class Console;

/// Whether a name matches a wildcard pattern (* any run of characters, ? any one), both code
/// page 437 text, without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name);

/// The heading row of a listing: "Directory of" and the folder the pattern searches.
std::string directoryHeading(std::string_view pattern);

/// Shows, from column 1 of firstRow in the current colours, the entries whose names match a
/// typed pattern (an optional folder, then a name with * and ?), in columns of 16, five to a
/// row, then the free space of the disk on the row after them. Rows up to lastRow hold names;
/// when they do not all fit, lastRow says how many more were not shown. False, with nothing
/// shown, when nothing matches or the folder cannot be read.
bool showDirectoryListing(Console& console, std::string_view pattern, int firstRow, int lastRow);

}  // namespace zem
