/*
 * Turns typed answers into text or numbers. One scan settles what counts as a decimal number, and
 * strtod is handed only what that scan accepted, so the hexadecimal, "inf" and "nan" forms that
 * strtod also knows never reach it. A number answer must be covered by the scan to its last
 * character, while the leading number takes what is covered and ignores the rest.
 */
#include "text/answer_rules.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zem {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the decimal number (sign, digits, point, exponent) at the start of text; 0 if none.
std::size_t numberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // A sign or a point alone is no number, but "5." and ".5" are.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent counts only with a digit in it, so i moves on late: "12e+" has length 2,
    // "12e+3" length 5.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> parseTextAnswer(std::string_view typed) {
  const std::string_view answer = trimBlanks(typed);
  if (!answer.empty() && answer.front() == '"') {
    const std::size_t close = answer.find('"', 1);
    // A quote left open takes the rest of the answer, commas included.
    if (close == std::string_view::npos) return std::string(answer.substr(1));
    for (char c : answer.substr(close + 1)) {
      if (c != ' ') return std::nullopt;
    }
    return std::string(answer.substr(1, close - 1));
  }
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(answer);
}

std::optional<float> parseNumberAnswer(std::string_view typed) {
  const std::string_view answer = trimBlanks(typed);
  if (answer.empty()) return 0.0f;
  if (numberLength(answer) != answer.size()) return std::nullopt;
  const std::string text(answer);
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  // ERANGE also reports underflow; the size test lets those tiny values through and refuses only
  // overflow.
  if (errno == ERANGE && std::fabs(value) > 1.0) return std::nullopt;
  // Too large for single precision is what would round to infinity: from halfway between the
  // largest float and the next power of two on.
  const double tooLarge =
      (static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 128)) / 2;
  if (std::fabs(value) >= tooLarge) return std::nullopt;
  return static_cast<float>(value);
}

double leadingNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const std::size_t length = numberLength(text);
  if (length == 0) return 0.0;
  return std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
}

}  // namespace zem
