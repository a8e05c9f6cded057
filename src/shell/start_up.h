#pragma once

#include <memory>

#include "config/settings.h"
#include "library/bank_store.h"

namespace zem {

class Console;
class SessionJournal;
struct Librarian;

/// Fills the settings from the configuration file. When it is missing, unreadable or short,
/// says so on a cleared screen, writes a default file, waits for a key and reads that.
/// Throws std::runtime_error when no file can be written.
void readSettings(Settings& settings, Console& console);

/// Start-up: the store, the settings, the default voice file in bank 0, the blank banks, the
/// session journal (with the question about one left behind), the title screens and the switch
/// to 43 rows.
std::unique_ptr<Librarian> startUp(Console& console, SessionJournal& journal,
                                   const BankStore::Allocate& allocate = {});

}  // namespace zem
