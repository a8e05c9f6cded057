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
  for (const ColourQuestion& question : kColourQuestions) {
    console.clearTextWindow();
    console.writeLine();
    for (std::string_view row : kColourList) console.writeLine(row);
    console.writeLine();
    librarian.settings.*question.colour = chosenColour(console.readNumber(question.prompt, true));
  }
}

}  // namespace zem
