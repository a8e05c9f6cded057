#include <cstdio>
#include <exception>

#include "cli/program_arguments.h"
#include "console/ncurses_terminal.h"
#include "setup/config_editor.h"
#include "system/signal_cleanup.h"

int main(int argc, char** argv) {
  // Answered before the terminal is taken over, so that --help leaves the screen as it is.
  const zem::CommandLine line = zem::answerCommandLine(zem::kSetupUsage, argc, argv);
  if (!line.start) return line.exitStatus;
  zem::NcursesTerminal::setSignalHook(zem::cleanUpOnSignal);
  try {
    zem::NcursesTerminal terminal;
    return zem::runSetup(terminal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zemsetup: %s\n", error.what());
    return 1;
  }
}
