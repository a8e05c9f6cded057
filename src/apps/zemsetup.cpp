#include <cstdio>
#include <exception>

#include "console/ncurses_terminal.h"
#include "setup/config_editor.h"
#include "system/signal_cleanup.h"

int main() {
  zem::NcursesTerminal::setSignalHook(zem::cleanUpOnSignal);
  try {
    zem::NcursesTerminal terminal;
    return zem::runSetup(terminal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zemsetup: %s\n", error.what());
    return 1;
  }
}
