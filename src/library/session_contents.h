#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/bank_state.h"
#include "library/file_pieces.h"

namespace zem {

struct Librarian;

/// One bank as a session journal keeps it.
struct JournalBank {
  BankState contents;
  bool saved = true;        ///< the saved flag
  BankState savedContents;  ///< what the bank held when last loaded or written
};

/// Everything a session journal keeps: enough to put the librarian back where it stood.
struct SessionContents {
  std::int64_t lastChange = 0;  ///< when it was written: seconds since 1970-01-01, UTC
  int bankOnShow = 0;
  std::vector<JournalBank> banks;
  std::shared_ptr<const FilePieces> pieces;
};

/// The librarian as its history last saw it, stamped with the time given.
SessionContents sessionOf(const Librarian& librarian, std::int64_t now);

/// How many of the session's banks are not saved.
int unsavedBanks(const SessionContents& session);

/// Puts the session's banks, saved flags, pieces and bank on show into the librarian, whose
/// history starts afresh from there. The session has as many banks as the store.
void restoreSession(Librarian& librarian, const SessionContents& session);

}  // namespace zem
