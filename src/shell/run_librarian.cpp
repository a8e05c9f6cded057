#include "shell/run_librarian.h"

#include <algorithm>

#include "library/librarian.h"
#include "screen/clock.h"
#include "screen/console.h"
#include "screen/terminal.h"
#include "shell/librarian_program.h"

namespace zem {

int runLibrarian(Terminal& terminal) {
  RealClock clock;
  Console console(terminal, clock, std::max(terminal.rows(), 43));
  try {
    auto librarian = startUp(console);
    mainLoop(*librarian, console);
  } catch (const Interrupted&) {
    // Ctrl-C during start-up or at the farewell ends the program.
  }
  return 0;
}

}  // namespace zem
