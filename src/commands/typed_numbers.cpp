#include "commands/typed_numbers.h"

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
  return static_cast<int>(roundHalfEven(typed));
}

}  // namespace zem
