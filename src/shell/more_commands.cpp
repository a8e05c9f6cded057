#include <algorithm>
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

// Pages of the text window's rows, the last row of each for the pause: row 43 below it stays
// the hint's.
constexpr std::size_t kPageLines = kTextWindowBottom - kTextWindowTop;
constexpr std::size_t kWordWidth = 8;

}  // namespace

std::span<const ExtraCommand> extraCommands() {
  return kExtraCommands;
}

void moreCommandsCommand(Librarian&, Console& console) {
  console.setTextWindow(kTextWindowTop, kTextWindowBottom);
  for (std::size_t first = 0; first < kExtraCommands.size(); first += kPageLines) {
    console.clearTextWindow();
    const std::size_t end = std::min(kExtraCommands.size(), first + kPageLines);
    for (std::size_t i = first; i < end; ++i) {
      std::string word(kExtraCommands[i].entry.selection);
      word.resize(kWordWidth, ' ');
      console.writeLine("   " + word + std::string(kExtraCommands[i].description));
    }
    console.pressAnyKey();
  }
}

}  // namespace zem
