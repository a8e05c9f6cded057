#pragma once

#include <memory>
#include <string>

#include "library/bank_store.h"

namespace zem {

/// The voices of a bank at one moment, shared by every moment that agrees on them and never
/// changed, so that keeping a moment costs only the banks that differ from the one before.
using SharedVoices = std::shared_ptr<const BankVoices>;

/// A bank's contents at one moment: its voices and the name of the file they belong to.
struct BankState {
  SharedVoices voices;
  std::string fileName;
};

/// Equal voices (byte for byte, unless they are one copy) and equal file names.
bool sameContents(const BankState& a, const BankState& b);

/// A copy of a bank's voices and file name as the store holds them now.
BankState bankStateOf(const BankStore& store, int bank);

}  // namespace zem
