#pragma once

namespace zem {

class Console;
struct Librarian;

/// "U": puts back what the last change of any bank changed, shows that bank and says so.
void undoCommand(Librarian& librarian, Console& console);
/// "R": makes the change last undone again, shows its bank and says so.
void redoCommand(Librarian& librarian, Console& console);

}  // namespace zem
