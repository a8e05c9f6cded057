// Any text as a typed number answer for the pure reading rule. An accepted number must be
// finite, made of number characters alone, and the same with blanks around it; written as
// number text or as a printed number it must read back unchanged by the answer rule and by the
// configuration file's number lines; and it must round to a whole number no more than a half
// away, a half going to the even neighbour.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/answer_rules.h"
#include "text/text_forms.h"

namespace zem::fuzz {
namespace {

constexpr std::string_view kNumberCharacters = "0123456789+-.eE";

void checkRounding(double value) {
  constexpr double kLargestRounded = 9.0e18;
  if (!std::isfinite(value) || std::fabs(value) > kLargestRounded) return;
  const auto whole = static_cast<double>(roundHalfEven(value));
  const double away = std::fabs(whole - value);
  if (away > 0.5) fail("rounded more than a half away");
  if (away == 0.5 && std::fmod(whole, 2.0) != 0.0) fail("a half rounded to the odd neighbour");
}

void checkWrittenForms(float number) {
  const std::string text = numberText(number);
  if (text.front() != (number < 0 ? '-' : ' ')) fail("number text without its sign place");
  if (printedNumber(number) != text + " ") fail("a printed number is not number text and a blank");
  for (const std::string& written : {text, printedNumber(number)}) {
    if (parseNumberAnswer(written) != number) fail("number text does not read back");
    if (static_cast<float>(leadingNumber(written)) != number) fail("a number line misreads it");
  }
}

void checkNumberAnswer(std::string_view typed) {
  checkRounding(leadingNumber(typed));
  const std::optional<float> number = parseNumberAnswer(typed);
  const std::string padded = " \t" + std::string(typed) + "  ";
  if (parseNumberAnswer(padded) != number) fail("blanks around an answer changed it");
  if (!number) return;
  if (!std::isfinite(*number)) fail("an accepted number is not finite");
  const std::string_view answer = betweenBlanks(typed);
  if (answer.find_first_not_of(kNumberCharacters) != std::string_view::npos) {
    fail("an answer with other characters than a number's was accepted");
  }
  if (static_cast<float>(leadingNumber(answer)) != *number) {
    fail("the answer rule and the number lines read the same text differently");
  }
  checkRounding(*number);
  checkWrittenForms(*number);
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zem::fuzz::checkNumberAnswer({reinterpret_cast<const char*>(data), size});
  return 0;
}
