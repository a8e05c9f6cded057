/*
 * Compares bank snapshots and takes new ones.
 */
#include "library/bank_state.h"

namespace zem {

bool sameContents(const BankState& a, const BankState& b) {
  if (a.fileName != b.fileName) return false;
  // One shared copy, or two null pointers, settles it without comparing voices.
  if (a.voices == b.voices) return true;
  return a.voices && b.voices && *a.voices == *b.voices;
}

BankState bankStateOf(const BankStore& store, int bank) {
  return {std::make_shared<const BankVoices>(store.voices(bank)), store.fileName(bank)};
}

}  // namespace zem
