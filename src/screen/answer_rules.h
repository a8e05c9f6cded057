#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zem {

/// A typed text answer by the reading rules; nothing when the answer is refused.
std::optional<std::string> parseTextAnswer(std::string_view typed);

/// A typed number answer by the reading rules (an empty answer is 0); nothing when refused.
std::optional<float> parseNumberAnswer(std::string_view typed);

/// The longest decimal number at the start of a text after leading blanks; 0 when none.
double leadingNumber(std::string_view text);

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

}  // namespace zem
