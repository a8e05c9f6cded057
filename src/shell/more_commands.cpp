#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "commands/colour_command.h"
#include "commands/find_command.h"
#include "commands/mark_command.h"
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
                 "Find: voices by name in the catalogue, one copied into this bank\n"
                 "  with tag:pad, fav: or cat:Pf in the text, only those marked so"},
    ExtraCommand{{"TS", "Thin by Sound", thinBySoundCommand},
                 "Thin by Sound: marks voices that sound like an earlier one"},
    ExtraCommand{{"MK", "Mark", markCommand, false},
                 "Mark: a favourite, tag, rating or note for a voice's sound"},
};

constexpr int kFirstRow = 37;
// The text window and the row below it: six lines a page, and the pause on the last row.
constexpr int kLastRow = 43;
constexpr int kLinesPerPage = kLastRow - kFirstRow;
constexpr std::size_t kWordWidth = 8;

}  // namespace

std::span<const ExtraCommand> extraCommands() {
  return kExtraCommands;
}

void moreCommandsCommand(Librarian&, Console& console) {
  // A word's line, and the lines that go on with its description under it.
  std::vector<std::string> lines;
  for (const ExtraCommand& extra : kExtraCommands) {
    std::string word(extra.entry.selection);
    word.resize(kWordWidth, ' ');
    std::string_view description = extra.description;
    for (std::size_t end = description.find('\n');; end = description.find('\n')) {
      lines.push_back("   " + word + std::string(description.substr(0, end)));
      if (end == std::string_view::npos) break;
      description.remove_prefix(end + 1);
      word.assign(kWordWidth, ' ');
    }
  }
  console.setTextWindow(kFirstRow, kLastRow);
  for (std::size_t first = 0; first < lines.size(); first += kLinesPerPage) {
    console.clearTextWindow();
    const std::size_t last = std::min(lines.size(), first + kLinesPerPage);
    for (std::size_t k = first; k < last; ++k) console.writeLine(lines[k]);
    console.moveCursor(kLastRow, 1);
    console.pressAnyKey();
  }
}

}  // namespace zem
