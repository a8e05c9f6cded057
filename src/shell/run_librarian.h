#pragma once

namespace zem {

class Terminal;

/// The whole librarian on a terminal, from start-up to the farewell; the exit status.
int runLibrarian(Terminal& terminal);

}  // namespace zem
