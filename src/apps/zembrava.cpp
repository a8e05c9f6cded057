/*
 * Runs the librarian on an ncurses terminal; an exception that gets out is reported on stderr and
 * gives exit status 1.
 */
#include <cstdio>
#include <exception>

#include "console/ncurses_terminal.h"
#include "shell/librarian_program.h"
#include "system/signal_cleanup.h"

int main() {
  zem::NcursesTerminal::setSignalHook(zem::cleanUpOnSignal);
  try {
    zem::NcursesTerminal terminal;
    return zem::runLibrarian(terminal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zembrava: %s\n", error.what());
    return 1;
  }
}
