#pragma once

#include "commands/command.h"
#include "shell/start_up.h"

namespace zem {

class Console;
class SessionJournal;
class Terminal;
struct Librarian;

/// The whole librarian on a terminal, from start-up to the farewell; the exit status.
int runLibrarian(Terminal& terminal, Intro intro = Intro::Shown);

/// Runs a command (one menu pass); a failure that can happen at run time (memory, a file, the
/// printer) is shown as "Operation aborted!", and Ctrl-C asks to leave. Anything else is a fault
/// of the program and goes on to end it, with the terminal given back on the way.
void runGuarded(Librarian& librarian, Console& console, Command command);

/// Draws the main screen and runs one menu selection after another until the user leaves; the
/// journal follows every change and goes at the farewell.
void mainLoop(Librarian& librarian, Console& console, SessionJournal& journal);

/// Draws the main screen again and asks in its text window before leaving while any bank is
/// unsaved; the exit state becomes leaving or running.
void confirmExit(Librarian& librarian, Console& console);

/// The farewell line and its key wait.
void sayFarewell(Console& console);

}  // namespace zem
