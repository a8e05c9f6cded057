#pragma once

#include <memory>

#include "library/bank_store.h"

namespace zem {

class Console;
struct Librarian;

/// Start-up: the store, the settings, the default voice file in bank 0, the blank banks,
/// the title screens and the switch to 43 rows.
std::unique_ptr<Librarian> startUp(Console& console, const BankStore::Allocate& allocate = {});

/// Draws the main screen and runs one menu selection after another until the user leaves.
void mainLoop(Librarian& librarian, Console& console);

/// Asks before leaving while any bank is unsaved; sets exitState to 2 or 0.
void confirmExit(Librarian& librarian, Console& console);

/// The farewell line and its key wait.
void sayFarewell(Console& console);

}  // namespace zem
