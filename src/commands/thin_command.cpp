#include "commands/thin_command.h"

#include <string>
#include <string_view>

#include "commands/typed_numbers.h"
#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kComparing = "Please wait while comparing voices...";

// Marks each voice of bank `marked` that has a copy in bank `against`. Within one bank only
// higher-numbered voices count, so the last of a group of copies keeps its name; a voice is
// never its own copy.
void markDuplicates(BankStore& store, int marked, int against) {
  for (int i = 1; i <= kVoicesPerBank; ++i) {
    VoiceRecord& candidate = store.voice(marked, i);
    for (int j = marked == against ? i + 1 : 1; j <= kVoicesPerBank; ++j) {
      if (sameVoice(candidate, store.voice(against, j))) {
        blankVoice(candidate);
        break;
      }
    }
  }
}

// The bank is marked changed before this, so that a pause broken off by Ctrl-C never leaves it
// looking saved at exit.
void confirm(Console& console, std::string_view message) {
  console.clearTextWindow();
  console.writeLine();
  console.showCentred(message);
  console.writeLine();
  console.pressAnyKey();
}

void thinCurrentBank(Librarian& librarian, Console& console) {
  console.setColours(Colour::Cyan, Colour::Black, Blink::On);
  console.showCentred(kComparing);
  console.setColours(Colour::Cyan, Colour::Black);
  console.present();
  markDuplicates(librarian.store, librarian.currentBank, librarian.currentBank);
  librarian.store.markChanged(librarian.currentBank);
  confirm(console, "Duplicates in current bank Marked!");
}

void thinBetweenBanks(Librarian& librarian, Console& console) {
  const float x = console.readNumber("Enter Bank to remove Duplicate Voices from - ", true);
  const float y = console.readNumber("Enter Bank to compare Voices to - ", true);
  if (!isBankNumber(x, librarian.store) || !isBankNumber(y, librarian.store)) {
    console.showCentred("Error - No such Bank!");
    console.writeLine();
    console.pressAnyKey();
    return;
  }
  const int marked = selectedNumber(x);
  const int against = selectedNumber(y);
  console.showCentred(kComparing);
  console.present();
  markDuplicates(librarian.store, marked, against);
  librarian.store.markChanged(marked);
  confirm(console, "Duplicates in bank have been marked!");
}

}  // namespace

void thinDupesCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Thin Out Duplicate Voices");
  console.writeLine();
  const std::string answer = upperCase(console.readText(
      "Remove Duplicate Voices in Current bank, or Between banks? (C or B)", false));
  if (answer == "C") {
    thinCurrentBank(librarian, console);
  } else if (answer == "B") {
    thinBetweenBanks(librarian, console);
  }
}

}  // namespace zem
