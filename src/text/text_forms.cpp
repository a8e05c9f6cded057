/*
 * Turns numbers and names into text for screens and printouts. The column of a centred text rests
 * on the half-to-even rounding; the case-blind order and the short file name rest on one
 * capital-letter conversion. No state is kept between calls: roundHalfEven switches the
 * floating-point rounding mode and puts it back before it returns.
 */
#include "text/text_forms.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zem {
namespace {

constexpr std::size_t kFileNameLength = 12;

}  // namespace

long long roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // Just under 2^63 (about 9.22e18): casting a double beyond the range of long long is undefined,
  // so larger values and infinities are clamped.
  constexpr double kLimit = 9.0e18;
  if (value > kLimit) return static_cast<long long>(kLimit);
  if (value < -kLimit) return static_cast<long long>(-kLimit);
  const int mode = std::fegetround();
  // nearbyint follows the current mode, so the caller's is set aside for this one call.
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  std::fesetround(mode);
  return static_cast<long long>(rounded);
}

std::string numberText(double value) {
  std::string digits;
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    digits = std::to_string(static_cast<long long>(std::fabs(value)));
  } else {
    // The shortest form that reads back as the same single-precision value.
    char buffer[32];
    // Nine significant digits tell any two floats apart, so a value in float range matches by
    // then. 19.4f fails as 2E+01 and 19 and stops at 19.4.
    for (int precision = 1; precision <= 9; ++precision) {
      std::snprintf(buffer, sizeof buffer, "%.*G", precision, std::fabs(value));
      if (static_cast<float>(std::strtod(buffer, nullptr)) ==
          static_cast<float>(std::fabs(value))) {
        break;
      }
    }
    digits = buffer;
  }
  return (value < 0 ? "-" : " ") + digits;
}

std::string printedNumber(double value) {
  return numberText(value) + " ";
}

int centreColumn(std::string_view text) {
  return static_cast<int>(roundHalfEven(40.0 - static_cast<double>(text.size()) / 2.0));
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool caseBlindBefore(std::string_view a, std::string_view b) {
  const std::string upperA = upperCase(a);
  const std::string upperB = upperCase(b);
  return upperA != upperB ? upperA < upperB : a < b;
}

std::string fixedWidth(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::vector<std::string> wrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (text.size() > width && width > 0) {
    // A row up to a blank, which the break takes, or up to and with a slash.
    const std::size_t blank = text.find_last_of(' ', width);
    // A slash stays in its row, so it must lie inside the width; a blank is dropped and may stand
    // one place past it.
    const std::size_t slash = text.find_last_of('/', width - 1);
    const std::size_t toBlank = blank == std::string_view::npos ? 0 : blank;
    const std::size_t toSlash = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t length = std::max(toBlank, toSlash);
    std::size_t next = toBlank > toSlash ? length + 1 : length;
    // No break found, or a blank at the very start: cutting at the width keeps the loop moving
    // forward.
    if (length == 0) length = next = width;
    lines.emplace_back(text.substr(0, length));
    text.remove_prefix(next);
  }
  lines.emplace_back(text);
  return lines;
}

std::string fileNameFromPath(std::string_view path) {
  return upperCase(path.size() > kFileNameLength ? path.substr(path.size() - kFileNameLength)
                                                 : path);
}

}  // namespace zem
