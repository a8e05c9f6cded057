/*
 * Judges typed numbers while they are still fractions and rounds them only afterwards, so 128.4 is
 * refused as a voice although it would round to 128.
 */
#include "commands/typed_numbers.h"

#include <string>

#include "catalogue/near_copies.h"
#include "commands/messages.h"
#include "console/console.h"
#include "library/bank_store.h"
#include "text/text_forms.h"

namespace zem {

bool isVoiceNumber(float typed) {
  return typed >= 1 && typed <= kVoicesPerBank;
}

bool isBankNumber(float typed, const BankStore& store) {
  return typed >= 0 && typed <= static_cast<float>(store.topBank());
}

int selectedNumber(float typed) {
  // A half goes to the even neighbour: 2.5 selects 2, 3.5 selects 4.
  return static_cast<int>(roundHalfEven(typed));
}

std::optional<int> askMostDifference(Console& console) {
  const std::string prompt =
      "Most Bytes That May Differ (1 - " + std::to_string(near_copies::kMostDifference) + ")?";
  const std::optional<float> typed =
      console.readNumberOrNothing(std::string(kQuestionIndent) + prompt, false);
  if (!typed) return near_copies::kDefaultDifference;
  // Tested before rounding: 0.6 is refused, 1.5 passes and becomes 2.
  if (*typed < 1 || *typed > static_cast<float>(near_copies::kMostDifference)) {
    showMessage(console, {kWrongAnswer});
    return std::nullopt;
  }
  return selectedNumber(*typed);
}

}  // namespace zem
