#include "setup/config_editor.h"

#include <array>
#include <string>
#include <string_view>
#include <system_error>

#include "config/colour_choice.h"
#include "config/settings_text.h"
#include "console/console.h"
#include "storage/folder_names.h"
#include "storage/settings_file.h"
#include "system/lp_printer.h"
#include "system/spawn_runner.h"
#include "system/system_clock.h"
#include "system/temporary_file.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kTitle =
    "Zemi-Brava                                     Configuration File Editor";

constexpr std::array<std::string_view, 4> kExplanation = {
    "Enter the name of the file to be used as the Default Voice File -",
    "This file must be an .A1V (Voice) type file such as INTVOICE.A1V",
    "which is supplied with the W5/7 Keyboard. This file will be used",
    "by the program for constructing drum and header information."};

constexpr std::array<std::string_view, 3> kColourQuestions = {
    "Select Color for Voice Names (1-15) - (Green works well) - ",
    "Select Color for Voice Number (1-15) - (Give Lt.Grey a try) - ",
    "Select Color for Border (1-15) - (Cyan is my fave!) - "};

// One pass of the name question; the screen is never cleared between passes, so a refused
// name scrolls up and the next pass starts below it in the colours this one left.
std::string askFileName(Console& console) {
  while (true) {
    console.writeLine(kTitle);
    console.writeLine();
    console.writeLine();
    console.setColours(Colour::Cyan, Colour::Black);
    for (std::string_view line : kExplanation) console.writeLine(line);
    console.writeLine();
    console.setColours(Colour::White, Colour::Black);
    std::string name = console.readText(
        "Enter the entire file name, including the .A1V extension - ", true, completeFileName);
    console.writeLine();
    console.writeText("You entered " + name + " .   Is this correct? (Y/N)");
    if (upperCase(console.readText("", true)) == "Y") return name;
  }
}

}  // namespace

int runSetup(Terminal& terminal) {
  RealClock clock;
  // Nothing here prints; the console is the librarian's all the same.
  SpawnRunner runner;
  LpPrinter printer(runner);
  Console console(terminal, clock, printer, terminal.rows());
  removeStaleTemporaryFiles(".");
  try {
    runConfigEditor(console);
  } catch (const Interrupted&) {
    // Ctrl-C leaves at once; nothing has been written.
  } catch (const Cancelled&) {
    // So does Esc at an answer.
  }
  return 0;
}

void runConfigEditor(Console& console, const FileLayer& files) {
  console.clearScreen();
  const std::string fileName = askFileName(console);

  console.clearScreen();
  console.writeLine();
  console.setColours(Colour::Cyan, Colour::Black);
  for (std::string_view line : kColourList) console.writeLine(line);
  console.writeLine();
  console.setColours(Colour::White, Colour::Black);
  std::array<double, 3> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (i > 0) console.writeLine();
    // Not rounded here: the librarian rounds the colour when it reads the file.
    colours[i] = chosenColour(console.readNumber(kColourQuestions[i], true));
  }

  console.writeLine();
  console.writeLine("                             Saving ZemBrava.ACF");
  if (const std::error_code error =
          writeSettings(fileName, colours[0], colours[1], colours[2], files)) {
    throw std::system_error(error, "cannot write " + std::string(kConfigFileName));
  }
  console.writeLine();
  console.writeLine("                                   SAVED!!!");
  console.waitForKey();
}

}  // namespace zem
