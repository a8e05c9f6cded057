#pragma once

namespace zem {

class Console;
struct Librarian;

/// "V": makes another bank the one on show.
void viewBankCommand(Librarian& librarian, Console& console);
/// "DK": shows the names of the two drum kits held in memory.
void drumKitsCommand(Librarian& librarian, Console& console);
/// "COLOR": sets the colours of voice names, voice numbers and border for this run.
void colourCommand(Librarian& librarian, Console& console);

}  // namespace zem
