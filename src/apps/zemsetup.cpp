#include <cstdio>
#include <exception>

#include "screen/clock.h"
#include "screen/console.h"
#include "screen/ncurses_terminal.h"
#include "setup/config_editor.h"

int main() {
  try {
    zem::NcursesTerminal terminal;
    zem::RealClock clock;
    zem::Console console(terminal, clock, terminal.rows());
    try {
      zem::runConfigEditor(console);
    } catch (const zem::Interrupted&) {
      // Ctrl-C leaves at once; nothing has been written.
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zemsetup: %s\n", error.what());
    return 1;
  }
}
