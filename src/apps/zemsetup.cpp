#include <cstdio>
#include <exception>

#include "console/ncurses_terminal.h"
#include "setup/config_editor.h"

int main() {
  try {
    zem::NcursesTerminal terminal;
    return zem::runSetup(terminal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zemsetup: %s\n", error.what());
    return 1;
  }
}
