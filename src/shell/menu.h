#pragma once

namespace zem {

class Console;
struct Librarian;

/// Shows the menu in rows 37 to 42, reads selections until one names a command, runs it.
void runMainMenu(Librarian& librarian, Console& console);

}  // namespace zem
