#include "shell/librarian_program.h"

#include <exception>
#include <string>

#include "config/config_file.h"
#include "library/librarian.h"
#include "library/loader.h"
#include "screen/answer_rules.h"
#include "screen/console.h"
#include "screen/failure.h"
#include "shell/main_screen.h"
#include "shell/menu.h"
#include "shell/title_screens.h"

namespace zem {
namespace {

// Runs one menu pass; a failure anywhere in it is shown, and the loop goes on at its top.
void runOneSelection(Librarian& librarian, Console& console) {
  try {
    runMainMenu(librarian, console);
  } catch (const CommandAbandoned&) {
  } catch (const Interrupted&) {
    librarian.exitState = 1;
  } catch (const std::exception&) {
    showAborted(console);
  }
}

void reportDefaultVoiceFileMissing(Console& console) {
  console.clearScreen();
  console.moveCursor(5, 1);
  console.showCentred("Default Voice File Not found - run installation program...");
  console.moveCursor(8, 1);
  console.pressAnyKey();
}

// Loads the default voice file into bank 0; false when it could not be opened or read, and
// then the blank banks are not made either.
bool loadDefaultVoiceFile(Librarian& librarian, Console& console) {
  try {
    if (loadFile(librarian, console, librarian.settings.defaultVoiceFile, 0) !=
        LoadResult::CannotOpen) {
      return true;
    }
  } catch (const CommandAbandoned&) {
    // A read error part-way: "Operation aborted!" has been shown and nothing was loaded.
    return false;
  }
  reportDefaultVoiceFileMissing(console);
  return false;
}

}  // namespace

std::unique_ptr<Librarian> startUp(Console& console, const BankStore::Allocate& allocate) {
  auto librarian = std::make_unique<Librarian>(BankStore::createStore(allocate));
  readSettings(librarian->settings, console);
  if (loadDefaultVoiceFile(*librarian, console)) librarian->store.fillBlankBanks();
  showWelcomeScreen(console);
  showTitleScreen(console);
  console.clearScreen();
  console.switchTo43Rows();
  return librarian;
}

void mainLoop(Librarian& librarian, Console& console) {
  while (true) {
    drawMainScreen(librarian, console);
    drawBankGrid(librarian, console);
    runOneSelection(librarian, console);
    if (librarian.exitState == 1) confirmExit(librarian, console);
    if (librarian.exitState == 2) {
      sayFarewell(console);
      return;
    }
  }
}

void confirmExit(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  if (!librarian.store.anyBankUnsaved()) {
    librarian.exitState = 2;
    return;
  }
  try {
    console.writeLine();
    console.showCentred("One or More Banks Not Saved!");
    const std::string answer = console.askText("Are you sure you want to exit? (Y/N): ");
    librarian.exitState = upperCase(answer) == "Y" ? 2 : 0;
  } catch (const Interrupted&) {
    librarian.exitState = 2;  // a second Ctrl-C means it
  }
}

void sayFarewell(Console& console) {
  console.clearTextWindow();
  console.writeLine();
  console.writeLine("                        Thank you for Using " + std::string(kProgramName));
  console.waitForKey();
}

}  // namespace zem
