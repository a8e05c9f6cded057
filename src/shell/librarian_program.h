#pragma once

namespace zem {

class Console;
class Terminal;
struct Librarian;

/// The whole librarian on a terminal, from start-up to the farewell; the exit status.
int runLibrarian(Terminal& terminal);

/// Draws the main screen and runs one menu selection after another until the user leaves.
void mainLoop(Librarian& librarian, Console& console);

/// Asks before leaving while any bank is unsaved; the exit state becomes leaving or running.
void confirmExit(Librarian& librarian, Console& console);

/// The farewell line and its key wait.
void sayFarewell(Console& console);

}  // namespace zem
