#include "shell/start_up.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "commands/load_dialogue.h"
#include "config/settings_text.h"
#include "console/console.h"
#include "console/failure.h"
#include "library/librarian.h"
#include "shell/session_journal.h"
#include "shell/title_screens.h"
#include "storage/settings_file.h"
#include "system/file_errors.h"
#include "system/temporary_file.h"

namespace zem {
namespace {

constexpr std::string_view kMissingMessage = "Configuration File Missing...Writing New File...";

void reportDefaultVoiceFileMissing(Console& console, std::string_view reason) {
  console.clearScreen();
  console.moveCursor(5, 1);
  console.showCentred("Default Voice File Not found - run installation program...");
  console.writeStatusLine(reason);
  console.moveCursor(8, 1);
  console.pressAnyKey();
}

// Loads the default voice file into bank 0; false when it could not be opened or read, and
// then the blank banks are not made either.
bool loadDefaultVoiceFile(Librarian& librarian, Console& console) {
  const std::string& name = librarian.settings.defaultVoiceFile;
  LoadOutcome outcome;
  try {
    outcome = loadFile(librarian, console, name, 0);
  } catch (const CommandAbandoned&) {
    // A read error part-way: "Operation aborted!" has been shown and nothing was loaded.
    return false;
  } catch (const Cancelled&) {
    // Esc at an all file's start-bank question: the file stays unloaded, as if it could not
    // be read, and the first main screen says so (after any note about the settings).
    if (!librarian.statusNote.empty()) librarian.statusNote += "; ";
    librarian.statusNote += name + ": not loaded";
    return false;
  }
  if (outcome.result != LoadResult::CannotOpen) return true;
  reportDefaultVoiceFileMissing(console, failureReason(name, outcome.error));
  return false;
}

}  // namespace

std::optional<std::string> readSettings(Settings& settings, Console& console,
                                        const FileLayer& files) {
  for (bool rewritten = false;; rewritten = true) {
    const std::optional<std::string> text = readSettingsFile();
    if (readSettingsText(text.value_or(""), settings)) return std::nullopt;
    // A file that was just written and still cannot be read would ask for a key for ever.
    if (rewritten) {
      throw std::runtime_error("cannot read " + std::string(kConfigFileName) + " back");
    }
    console.clearScreen();
    console.writeLine(kMissingMessage);
    // The key that ends the note is taken, unlike other key waits: left waiting, it would end
    // the next note at once, and that note is the one that says why the banks are empty.
    if (const std::error_code error = writeDefaultSettings(settings, files)) {
      // A read-only folder or a full disk need not stop the librarian: it goes on with what
      // the new file would have held, and says so on the main screen.
      readSettingsText(defaultSettingsText(settings.defaultVoiceFile), settings);
      console.waitForKeyAndTake();
      return "Settings not saved (" + std::string(kConfigFileName) + ": " + error.message() +
             "); using the defaults";
    }
    console.waitForKeyAndTake();
  }
}

std::unique_ptr<Librarian> startUp(Console& console, SessionJournal& journal,
                                   const BankStore::Allocate& allocate, Intro intro) {
  auto librarian = std::make_unique<Librarian>(BankStore::createStore(allocate));
  removeStaleTemporaryFiles(".");
  if (auto note = readSettings(librarian->settings, console)) librarian->statusNote = *note;
  if (loadDefaultVoiceFile(*librarian, console)) librarian->store.fillBlankBanks();
  journal.start(*librarian, console);
  if (intro == Intro::Shown) {
    showWelcomeScreen(console);
    showTitleScreen(console);
  }
  console.clearScreen();
  console.switchTo43Rows();
  return librarian;
}

}  // namespace zem
