#pragma once

namespace zem {

class Console;
struct Librarian;

/// "V": makes another bank the one on show.
void viewBankCommand(Librarian& librarian, Console& console);
/// "DK": shows the names of the two drum kits held in memory.
void drumKitsCommand(Librarian& librarian, Console& console);

}  // namespace zem
