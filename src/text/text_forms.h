#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The forms in which numbers and names stand in screen text, files and printouts.
namespace zem {

/// The nearest whole number, a half going to the even neighbour.
long long roundHalfEven(double value);

/// " 5", "-1", " 2.5": a sign place, then the shortest decimal form.
std::string numberText(double value);

/// The number text followed by one blank: " 5 ".
std::string printedNumber(double value);

/// Start column of a text centred on an 80-column row.
int centreColumn(std::string_view text);

/// Letters a to z as capitals; every other byte unchanged.
std::string upperCase(std::string_view text);

/// Whether a name goes before another in the order without regard to case (letters a to z as
/// capitals), names that differ only in case in the order of their bytes.
bool caseBlindBefore(std::string_view a, std::string_view b);

/// A text padded with blanks or cut to a width.
std::string fixedWidth(std::string_view text, std::size_t width);

/// A text broken into rows of at most `width` characters: after the last slash or at the last
/// blank that fits (the blank is dropped), a word longer than a row cut at its width.
std::vector<std::string> wrappedLines(std::string_view text, std::size_t width);

/// The last 12 characters of a path, in upper case.
std::string fileNameFromPath(std::string_view path);

}  // namespace zem
