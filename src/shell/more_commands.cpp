/*
 * Holds the commands that the four menu lines leave out and lists them for "?". The menu searches
 * the table through extraCommands() after its own words; moreCommandsCommand, itself an entry,
 * turns the same table into lines and shows them page by page. A new entry is therefore both
 * typable and listed.
 */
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

// Selections stand in upper case because the typed word is raised to it before the search. A
// newline in a description starts a further line of the list.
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
    ExtraCommand{{"FS", "Find Similar", findSimilarCommand},
                 "Find Similar: catalogue voices a few bytes from one of this bank"},
    ExtraCommand{{"TN", "Thin Near", thinNearCommand},
                 "Thin Near: marks voices a few bytes from an earlier one"},
    ExtraCommand{{"MK", "Mark", markCommand, false},
                 "Mark: a favourite, tag, rating or note for a voice's sound"},
};

// Pages of the text window's rows, the last row of each for the pause: row 43 below it stays
// the hint's.
constexpr std::size_t kPageLines = kTextWindowBottom - kTextWindowTop;
// A selection must be shorter than this: resize would cut a longer one, and one of 8 letters would
// touch its description.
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
    // One pass for each line of the description. The break has to come before remove_prefix: on
    // the last line end is npos, and npos + 1 wraps to 0, so nothing would be removed and the loop
    // would never end. For "F" the first pass carries the word, the second blanks of the same
    // width.
    for (std::size_t end = description.find('\n');; end = description.find('\n')) {
      lines.push_back("   " + word + std::string(description.substr(0, end)));
      if (end == std::string_view::npos) break;
      description.remove_prefix(end + 1);
      word.assign(kWordWidth, ' ');
    }
  }
  console.setTextWindow(kTextWindowTop, kTextWindowBottom);
  // With the window in rows 37 to 42 a page holds 5 lines, so the ten lines of the table make two
  // pages; min stops a shorter last page at its end.
  for (std::size_t first = 0; first < lines.size(); first += kPageLines) {
    console.clearTextWindow();
    const std::size_t end = std::min(lines.size(), first + kPageLines);
    for (std::size_t i = first; i < end; ++i) console.writeLine(lines[i]);
    // Waits after the last page too, since the menu clears this window when it comes back.
    console.pressAnyKey();
  }
}

}  // namespace zem
