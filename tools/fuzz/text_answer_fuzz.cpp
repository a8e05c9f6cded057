// Any text as a typed text answer for the pure reading rule. An accepted answer must be a piece
// of what was typed, the same with blanks around it; a quoted answer must hold no quote and be
// followed by blanks alone; an unquoted one must hold no comma and no blanks at its ends, and
// any unquoted answer without a comma must be accepted. Upper-casing, with which the commands
// compare answers, must change the letters a to z and nothing else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/answer_rules.h"
#include "text/text_forms.h"

namespace zem::fuzz {
namespace {

bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}

void checkUpperCase(std::string_view answer) {
  const std::string upper = upperCase(answer);
  if (upper.size() != answer.size()) fail("upper-casing changed the length");
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const char expected = isLower(answer[i]) ? static_cast<char>(answer[i] - 'a' + 'A') : answer[i];
    if (upper[i] != expected) fail("upper-casing changed more than the letters a to z");
  }
}

// Behind its opening quote the answer runs to the closing quote, which ends the text, or to the
// end; only text after a closing quote makes it refused.
void checkQuoted(const std::optional<std::string>& answer, std::string_view trimmed) {
  if (!answer) {
    const std::size_t close = trimmed.find('"', 1);
    if (close == std::string_view::npos || close + 1 == trimmed.size()) {
      fail("a quoted answer refused with nothing after its closing quote");
    }
    return;
  }
  if (answer->find('"') != std::string::npos) fail("a quoted answer holds a quote");
  if (trimmed.substr(1, answer->size()) != *answer) fail("a quoted answer is not what was typed");
  const std::string_view after = trimmed.substr(1 + answer->size());
  if (!after.empty() && after != "\"") fail("text after the closing quote was accepted");
}

void checkUnquoted(const std::optional<std::string>& answer, std::string_view trimmed) {
  const bool comma = trimmed.find(',') != std::string_view::npos;
  if (answer.has_value() == comma) fail("an unquoted answer refused without a comma, or with one");
  if (answer && *answer != trimmed) fail("an unquoted answer is not the text between the blanks");
}

void checkTextAnswer(std::string_view typed) {
  const std::optional<std::string> answer = parseTextAnswer(typed);
  const std::string padded = "\t " + std::string(typed) + "  ";
  if (parseTextAnswer(padded) != answer) fail("blanks around an answer changed it");
  const std::string_view trimmed = betweenBlanks(typed);
  if (!trimmed.empty() && trimmed.front() == '"') {
    checkQuoted(answer, trimmed);
  } else {
    checkUnquoted(answer, trimmed);
  }
  if (answer) checkUpperCase(*answer);
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zem::fuzz::checkTextAnswer({reinterpret_cast<const char*>(data), size});
  return 0;
}
