#include "shell/menu.h"

#include <array>
#include <string_view>

#include "commands/colour_command.h"
#include "commands/command.h"
#include "commands/compare_command.h"
#include "commands/copy_commands.h"
#include "commands/directory_command.h"
#include "commands/file_commands.h"
#include "commands/name_commands.h"
#include "commands/print_command.h"
#include "commands/sort_command.h"
#include "commands/thin_command.h"
#include "commands/view_commands.h"
#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

struct MenuEntry {
  std::string_view selection;
  Command command;  ///< none for "E"
};

// Tested in this order; every selection is a whole word, so the order never decides.
constexpr std::array kDispatch = {
    MenuEntry{"L", loadFileCommand},      MenuEntry{"D", directoryCommand},
    MenuEntry{"W", writeFileCommand},     MenuEntry{"T", thinDupesCommand},
    MenuEntry{"CN", changeNameCommand},   MenuEntry{"CC", changeCategoryCommand},
    MenuEntry{"CV", compareVoiceCommand}, MenuEntry{"K", killVoiceCommand},
    MenuEntry{"C", voiceCopyCommand},     MenuEntry{"CB", bankCopyCommand},
    MenuEntry{"CR", rangeCopyCommand},    MenuEntry{"DK", drumKitsCommand},
    MenuEntry{"V", viewBankCommand},      MenuEntry{"P", printBankCommand},
    MenuEntry{"S", sortBankCommand},      MenuEntry{"E", nullptr},
    MenuEntry{"COLOR", colourCommand},
};

constexpr std::array<std::string_view, 4> kMenuLines = {
    "  L - Load File      CN- Change Name      C - Copy Voice     V - View Bank",
    "  D - Directory      CC- Change Cat.      CB- Copy Bank      P - Print Bank",
    "  W - Write File     CV- Compare Voice    CR- Copy Range     S - Sort Bank",
    "  T - Thin Dupes     K - Kill Voice       DK- Drum Kits      E - Exit ",
};

constexpr std::string_view kPrompt = "                         Enter Your Selection? ";

}  // namespace

void runMainMenu(Librarian& librarian, Console& console) {
  console.setColours(Colour::Cyan, Colour::Black);
  while (true) {
    console.setTextWindow(37, 42);
    console.clearTextWindow();
    console.writeLine();
    for (std::string_view line : kMenuLines) console.writeLine(line);
    console.writeLine();
    std::string selection;
    try {
      selection = upperCase(console.readText(kPrompt, false));
    } catch (const Cancelled&) {
      continue;  // Esc at the menu itself: the menu again
    }
    for (const MenuEntry& entry : kDispatch) {
      if (entry.selection != selection) continue;
      if (entry.command == nullptr) {
        librarian.exitState = ExitState::Asked;
      } else {
        entry.command(librarian, console);
      }
      return;
    }
  }
}

}  // namespace zem
