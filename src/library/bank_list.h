#pragma once

#include <string>
#include <vector>

#include "library/bank_store.h"

namespace zem {

/// The voice rows of a bank list as Print Bank prints them: 32 rows of four voices, voice 1 to
/// 32 down the first column, each voice its number, name and category code, in code page 437.
std::vector<std::string> bankListRows(const BankVoices& voices);

}  // namespace zem
