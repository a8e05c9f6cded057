/*
 * Turns the librarian into a session snapshot and back. Banks and their saved contents come from
 * the edit history, the saved flags from the store, paired by bank number. Restoring fills the
 * librarian first and then restarts its history from that state.
 */
#include "library/session_contents.h"

#include <algorithm>

#include "library/librarian.h"

namespace zem {

SessionContents sessionOf(const Librarian& librarian, std::int64_t now) {
  const EditHistory& history = librarian.history;
  SessionContents session{now, librarian.currentBank, {}, history.pieces()};
  for (std::size_t b = 0; b < history.banks().size(); ++b) {
    session.banks.push_back({history.banks()[b], librarian.store.savedFlag(static_cast<int>(b)),
                             history.savedContents()[b]});
  }
  return session;
}

int unsavedBanks(const SessionContents& session) {
  return static_cast<int>(std::count_if(session.banks.begin(), session.banks.end(),
                                        [](const JournalBank& bank) { return !bank.saved; }));
}

void restoreSession(Librarian& librarian, const SessionContents& session) {
  std::vector<BankState> saved;
  for (std::size_t b = 0; b < session.banks.size(); ++b) {
    const JournalBank& bank = session.banks[b];
    const int number = static_cast<int>(b);
    librarian.store.setVoices(number, *bank.contents.voices);
    librarian.store.setFileName(number, bank.contents.fileName);
    // Set after the voices and the name, so the session's flag is what stands, whatever those two
    // calls do to it.
    librarian.store.setSavedFlag(number, bank.saved);
    saved.push_back(bank.savedContents);
  }
  librarian.drumKits = session.pieces->drumKits;
  librarian.kept = session.pieces->kept;
  librarian.currentBank = session.bankOnShow;
  // Comes last because the history starts from the librarian as it now stands; saved[b] must
  // belong to bank b.
  librarian.history.start(librarian, std::move(saved));
}

}  // namespace zem
