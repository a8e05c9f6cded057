#pragma once

namespace zem {

class Console;
class Terminal;

/// The configuration editor on a terminal, from its first question to its last key; the exit
/// status.
int runSetup(Terminal& terminal);

/// The configuration editor's whole dialogue; writes ZEMBRAVA.ACF.
void runConfigEditor(Console& console);

}  // namespace zem
