// Any bytes as a session journal: taken as they are, and with a right checksum put behind them
// so that the reading gets past the checksum to the contents. Reading never crashes and gives
// a session or a problem; a session read writes back to bytes that read as the same session
// and write again the same, and restores into a librarian of as many banks.

#include <zlib.h>

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "library/journal_format.h"
#include "library/librarian.h"

namespace zem::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes withChecksum(std::span<const std::uint8_t> body) {
  Bytes bytes(body.begin(), body.end());
  const auto crc = static_cast<std::uint32_t>(crc32_z(0L, body.data(), body.size()));
  for (std::size_t i = 0; i < journal::kChecksumSize; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  }
  return bytes;
}

// A store of exactly the session's banks: the sizing settles one bank below what fits.
Librarian librarianFor(std::size_t banks) {
  return Librarian(BankStore::createStore([banks](std::size_t wanted) {
    if (wanted > banks + 2) throw std::bad_alloc();
    return std::vector<BankVoices>(wanted);
  }));
}

void checkRestore(const SessionContents& session) {
  Librarian librarian = librarianFor(session.banks.size());
  if (librarian.store.topBank() + 1 != static_cast<int>(session.banks.size())) {
    fail("no store of the session's size");
  }
  restoreSession(librarian, session);
  for (std::size_t b = 0; b < session.banks.size(); ++b) {
    const int bank = static_cast<int>(b);
    if (librarian.store.voices(bank) != *session.banks[b].contents.voices ||
        librarian.store.savedFlag(bank) != session.banks[b].saved) {
      fail("a bank was not restored as the journal holds it");
    }
  }
  if (librarian.currentBank != session.bankOnShow || !(librarian.kept == session.pieces->kept)) {
    fail("the bank on show or the kept pieces were not restored");
  }
}

void checkReading(std::span<const std::uint8_t> bytes) {
  const JournalReading reading = decodeJournal(bytes);
  const auto* session = std::get_if<SessionContents>(&reading);
  if (session == nullptr) return;
  const Bytes written = encodeJournal(*session);
  const JournalReading again = decodeJournal(written);
  if (!std::holds_alternative<SessionContents>(again)) fail("a written journal cannot be read");
  if (encodeJournal(std::get<SessionContents>(again)) != written) fail("rewriting changed it");
  checkRestore(*session);
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  zem::fuzz::checkReading(bytes);
  zem::fuzz::checkReading(zem::fuzz::withChecksum(bytes));
  return 0;
}
