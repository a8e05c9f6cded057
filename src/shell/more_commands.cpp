#include <array>
#include <string>

#include "commands/colour_command.h"
#include "commands/find_command.h"
#include "commands/thin_command.h"
#include "commands/undo_commands.h"
#include "console/console.h"
#include "shell/menu_entry.h"

namespace zem {
namespace {

constexpr std::array kExtraCommands = {
    ExtraCommand{{"U", "Undo", undoCommand}, "Undo: takes back the last change to any bank"},
    ExtraCommand{{"R", "Redo", redoCommand}, "Redo: makes the change Undo took back again"},
    ExtraCommand{{"?", "More Commands", moreCommandsCommand}, "More Commands: this list"},
    ExtraCommand{{"COLOR", "Colours", colourCommand}, "Colours: the screen colours for this run"},
    ExtraCommand{{"F", "Find", findCommand},
                 "Find: voices by name in the catalogue, one copied into this bank"},
    ExtraCommand{{"TS", "Thin by Sound", thinBySoundCommand},
                 "Thin by Sound: marks voices that sound like an earlier one"},
    ExtraCommand{{"FS", "Find Similar", findSimilarCommand},
                 "Find Similar: catalogue voices a few bytes from one of this bank"},
    ExtraCommand{{"TN", "Thin Near", thinNearCommand},
                 "Thin Near: marks voices a few bytes from an earlier one"},
};

// One line for each word, down to the text window's last row, and the pause on the row below
// it; the list takes the rows above the text window as it needs them.
constexpr int kLastRow = 43;
constexpr int kFirstRow = kLastRow - static_cast<int>(kExtraCommands.size());
constexpr std::size_t kWordWidth = 8;

}  // namespace

std::span<const ExtraCommand> extraCommands() {
  return kExtraCommands;
}

void moreCommandsCommand(Librarian&, Console& console) {
  console.setTextWindow(kFirstRow, kLastRow);
  console.clearTextWindow();
  for (const ExtraCommand& extra : kExtraCommands) {
    std::string word(extra.entry.selection);
    word.resize(kWordWidth, ' ');
    console.writeLine("   " + word + std::string(extra.description));
  }
  console.moveCursor(kLastRow, 1);
  console.pressAnyKey();
}

}  // namespace zem
