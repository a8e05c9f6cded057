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

}  // namespace zem
