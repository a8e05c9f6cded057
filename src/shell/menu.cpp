/*
 * Turns one typed word into one run of a command. runMainMenu shows the menu until findEntry
 * matches the word in kDispatch or in the table behind extraCommands(), then opens a history step,
 * runs the command and returns to its caller. Exit runs no command: it only sets the exit state.
 */
#include "shell/menu.h"

#include <array>
#include <string_view>

#include "commands/command.h"
#include "commands/compare_command.h"
#include "commands/copy_commands.h"
#include "commands/directory_command.h"
#include "commands/file_commands.h"
#include "commands/name_commands.h"
#include "commands/print_command.h"
#include "commands/sort_command.h"
#include "commands/thin_command.h"
#include "commands/undo_commands.h"
#include "commands/view_commands.h"
#include "console/console.h"
#include "library/librarian.h"
#include "shell/menu_entry.h"
#include "text/text_forms.h"

namespace zem {
namespace {

// The words of the four menu lines, tested in this order; every selection is a whole word, so
// the order never decides. Files are not undone, so Write File makes no step.
constexpr std::array kDispatch = {
    MenuEntry{"L", "Load File", loadFileCommand},
    MenuEntry{"D", "Directory", directoryCommand},
    MenuEntry{"W", "Write File", writeFileCommand, false},
    MenuEntry{"T", "Thin Dupes", thinDupesCommand},
    MenuEntry{"CN", "Change Name", changeNameCommand},
    MenuEntry{"CC", "Change Cat.", changeCategoryCommand},
    MenuEntry{"CV", "Compare Voice", compareVoiceCommand},
    MenuEntry{"K", "Kill Voice", killVoiceCommand},
    MenuEntry{"C", "Copy Voice", voiceCopyCommand},
    MenuEntry{"CB", "Copy Bank", bankCopyCommand},
    MenuEntry{"CR", "Copy Range", rangeCopyCommand},
    MenuEntry{"DK", "Drum Kits", drumKitsCommand},
    MenuEntry{"V", "View Bank", viewBankCommand},
    MenuEntry{"P", "Print Bank", printBankCommand},
    MenuEntry{"S", "Sort Bank", sortBankCommand},
    MenuEntry{"E", "Exit", nullptr},
};

// Plain text, not built from kDispatch: a word or name changed in one table has to be changed in
// the other by hand.
constexpr std::array<std::string_view, 4> kMenuLines = {
    "  L - Load File      CN- Change Name      C - Copy Voice     V - View Bank",
    "  D - Directory      CC- Change Cat.      CB- Copy Bank      P - Print Bank",
    "  W - Write File     CV- Compare Voice    CR- Copy Range     S - Sort Bank",
    "  T - Thin Dupes     K - Kill Voice       DK- Drum Kits      E - Exit ",
};

constexpr std::string_view kPrompt = "                         Enter Your Selection? ";

// Compares whole words, case included, so the caller passes upper case; "C" finds Copy Voice and
// never Change Name. The result points into a static table, not at the typed text, and outlives
// it. Null means an unknown word, unlike the entry for "E", which is found but has a null command.
const MenuEntry* findEntry(std::string_view selection) {
  for (const MenuEntry& entry : kDispatch) {
    if (entry.selection == selection) return &entry;
  }
  // Bound by reference because an address inside it is returned; that of a loop copy would dangle.
  // A word in both tables would run from kDispatch.
  for (const ExtraCommand& extra : extraCommands()) {
    if (extra.entry.selection == selection) return &extra.entry;
  }
  return nullptr;
}

}  // namespace

void runMainMenu(Librarian& librarian, Console& console) {
  console.setColours(Colour::Cyan, Colour::Black);
  console.setTextWindow(kTextWindowTop, kTextWindowBottom);
  // Stands before the loop, so that Esc or an unknown word does not repeat it.
  showStepReport(librarian, console);
  while (true) {
    console.clearTextWindow();
    console.writeLine();
    for (std::string_view line : kMenuLines) console.writeLine(line);
    console.writeLine();
    const MenuEntry* entry = nullptr;
    // Only the reading of the word is inside the try: a Cancelled thrown by the command further
    // down is not caught here and passes to the caller.
    try {
      entry = findEntry(upperCase(console.readText(kPrompt, false)));
    } catch (const Cancelled&) {
      continue;  // Esc at the menu itself: the menu again
    }
    // An empty or unknown word brings the menu again, with no message and no history step.
    if (entry == nullptr) continue;
    if (entry->command == nullptr) {
      librarian.exitState = ExitState::Asked;
    } else {
      // Named before it runs, so that a command abandoned part-way is still a step of its own.
      librarian.history.beginCommand(entry->name, entry->undoable);
      entry->command(librarian, console);
    }
    return;
  }
}

}  // namespace zem
