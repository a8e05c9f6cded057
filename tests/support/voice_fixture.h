#pragma once

#include <vector>

#include "library/bank_store.h"

namespace zem::test {

/// Gives every voice of banks 0 to topBank a name, category and sound bytes of its own, so
/// that any change or copy shows in the store.
void fillDistinctVoices(BankStore& store);

/// Every voice of banks 0 to topBank, in bank and voice order.
std::vector<VoiceRecord> allVoices(const BankStore& store);

}  // namespace zem::test
