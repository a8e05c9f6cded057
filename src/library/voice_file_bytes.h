#pragma once

#include <cstdint>
#include <vector>

namespace zem {

struct Librarian;

/// The bytes of a voice file holding a bank: header, index, records, both drum kits, then the
/// elements head or, with the elements, the whole internal elements.
std::vector<std::uint8_t> voiceFileBytes(const Librarian& librarian, int bank, bool withElements);

}  // namespace zem
