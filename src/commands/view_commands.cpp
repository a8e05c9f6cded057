/*
 * Changes or displays what the librarian holds: one command sets the current bank after a range
 * check, the other prints the drum kit names kept in memory.
 */
#include "commands/view_commands.h"

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

struct DrumKitLine {
  std::string_view label;
  std::size_t kit;
  std::size_t firstByte;  ///< the kits keep their names at different places
};

constexpr std::array kDrumKitLines = {
    DrumKitLine{"                         Drum Kit 1 - ", 0, 0},
    DrumKitLine{"                         Drum Kit 2 - ", 1, 2},
};
constexpr std::size_t kDrumKitNameLength = 10;

}  // namespace

void viewBankCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.writeLine();
  console.writeLine();
  const int top = librarian.store.topBank();
  // Rounded before the range check, so with a top bank of 3 an answer of 3.5 becomes 4 and is
  // refused, while -0.4 becomes 0 and is taken.
  const long long bank =
      roundHalfEven(console.askNumber("Select Bank To View (0 -" + numberText(top) + ")?"));
  if (bank >= 0 && bank <= top) {
    librarian.currentBank = static_cast<int>(bank);
    return;
  }
  console.showCentred("Not a Valid Bank!");
  console.writeLine();
  console.pressAnyKey();
}

void drumKitsCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Current Drum Kits (From Last .A1V file loaded) are...");
  console.writeLine();
  for (const DrumKitLine& line : kDrumKitLines) {
    const DrumKit& kit = librarian.drumKits[line.kit];
    console.writeText(line.label);
    // Exactly ten bytes are copied, padding included, so the second kit must hold at least 12.
    console.writeLine(std::string(
        kit.begin() + static_cast<std::ptrdiff_t>(line.firstByte),
        kit.begin() + static_cast<std::ptrdiff_t>(line.firstByte + kDrumKitNameLength)));
  }
  console.writeLine();
  console.showCentred("These Drum Kits will be written to any files saved!");
  console.showCentred("To change current Drum Kits, load an .A1V file containing those you want.");
  // The key that ends this wait stays queued for whatever reads keys next.
  console.waitForKey();
}

}  // namespace zem
