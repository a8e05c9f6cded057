#include "commands/colour_command.h"

#include <array>
#include <string_view>

#include "config/colour_choice.h"
#include "console/console.h"
#include "library/librarian.h"

namespace zem {
namespace {

struct ColourQuestion {
  std::string_view prompt;
  double Settings::*colour;
};

constexpr std::array kColourQuestions = {
    ColourQuestion{"Select Color for Voice Names (1-15) -", &Settings::nameColour},
    ColourQuestion{"Select Color for Voice Number (1-15) -", &Settings::numberColour},
    ColourQuestion{"Select Color for Border (1-15) -", &Settings::borderColour},
};

}  // namespace

void colourCommand(Librarian& librarian, Console& console) {
  // The colours change together after the last answer, so that Esc at any of the questions
  // leaves all three as they were.
  Settings chosen = librarian.settings;
  for (const ColourQuestion& question : kColourQuestions) {
    console.clearTextWindow();
    console.writeLine();
    for (std::string_view row : kColourList) console.writeLine(row);
    console.writeLine();
    chosen.*question.colour = chosenColour(console.readNumber(question.prompt, true));
  }
  librarian.settings = chosen;
}

}  // namespace zem
