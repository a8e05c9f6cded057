#include "shell/librarian_program.h"

#include <algorithm>
#include <new>
#include <string>
#include <system_error>

#include "console/console.h"
#include "console/failure.h"
#include "library/librarian.h"
#include "shell/main_screen.h"
#include "shell/menu.h"
#include "shell/session_journal.h"
#include "shell/start_up.h"
#include "system/lp_printer.h"
#include "system/spawn_runner.h"
#include "system/system_clock.h"
#include "text/text_forms.h"

namespace zem {

void runGuarded(Librarian& librarian, Console& console, Command command) {
  try {
    command(librarian, console);
  } catch (const CommandAbandoned&) {
  } catch (const Cancelled&) {
    // Esc at a command's answer: every command changes the store only after its last answer,
    // so nothing has changed.
  } catch (const Interrupted&) {
    librarian.exitState = ExitState::Asked;
  } catch (const std::bad_alloc&) {
    showAborted(console);
  } catch (const std::system_error&) {
    showAborted(console);
  }
}

int runLibrarian(Terminal& terminal, Intro intro) {
  RealClock clock;
  SpawnRunner runner;
  LpPrinter printer(runner);
  Console console(terminal, clock, printer, std::max(terminal.rows(), 43));
  try {
    SessionJournal journal;
    auto librarian = startUp(console, journal, {}, intro);
    mainLoop(*librarian, console, journal);
  } catch (const Interrupted&) {
    // Ctrl-C during start-up or at the farewell ends the program.
  }
  return 0;
}

void mainLoop(Librarian& librarian, Console& console, SessionJournal& journal) {
  while (true) {
    drawMainScreen(librarian, console);
    drawBankGrid(librarian, console);
    drawStatusRow(librarian, console);
    runGuarded(librarian, console, runMainMenu);
    journal.afterCommand(librarian);
    if (librarian.exitState == ExitState::Asked) confirmExit(librarian, console);
    if (librarian.exitState == ExitState::Leaving) {
      journal.end();
      sayFarewell(console);
      return;
    }
  }
}

void confirmExit(Librarian& librarian, Console& console) {
  // Ctrl-C may have broken off a command that had the whole screen: the question and the
  // farewell stand in the text window below the grid all the same.
  drawMainScreen(librarian, console);
  drawBankGrid(librarian, console);
  drawStatusRow(librarian, console);
  console.setTextWindow(kTextWindowTop, kTextWindowBottom);
  console.setColours(Colour::Cyan, Colour::Black);
  console.clearTextWindow();
  if (!librarian.store.anyBankUnsaved()) {
    librarian.exitState = ExitState::Leaving;
    return;
  }
  try {
    console.writeLine();
    console.showCentred("One or More Banks Not Saved!");
    const std::string answer = console.askText("Are you sure you want to exit? (Y/N): ");
    librarian.exitState = upperCase(answer) == "Y" ? ExitState::Leaving : ExitState::Running;
  } catch (const Interrupted&) {
    librarian.exitState = ExitState::Leaving;  // a second Ctrl-C means it
  } catch (const Cancelled&) {
    librarian.exitState = ExitState::Running;  // Esc means "No"
  }
}

void sayFarewell(Console& console) {
  console.clearTextWindow();
  console.writeLine();
  console.writeLine("                        Thank you for Using " + std::string(kProgramName));
  console.waitForKey();
}

}  // namespace zem
