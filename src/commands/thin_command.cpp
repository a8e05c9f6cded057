#include "commands/thin_command.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/typed_numbers.h"
#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kComparing = "Please wait while comparing voices...";

// The voices, first to last, of the bank compared against that voice i is compared with.
struct VoiceRun {
  int first;
  int last;
};
using ComparedVoices = VoiceRun (*)(int i);
using VoiceTest = bool (*)(const VoiceRecord&, const VoiceRecord&);

VoiceRun everyVoice(int) {
  return {1, kVoicesPerBank};
}
VoiceRun higherVoices(int i) {
  return {i + 1, kVoicesPerBank};
}
VoiceRun earlierVoices(int i) {
  return {1, i - 1};
}

// Marks each voice of bank `marked` that passes the test with one of the voices it is compared
// with in bank `against`. A mark changes only the name and the category, so no mark decides
// another: between two banks only the first is marked, within one bank the exact test looks only
// at higher voices, still unmarked, and the sound test ignores what a mark changes.
void markDuplicates(BankStore& store, int marked, int against, VoiceTest same,
                    ComparedVoices compared) {
  for (int i = 1; i <= kVoicesPerBank; ++i) {
    VoiceRecord& candidate = store.voice(marked, i);
    const VoiceRun run = compared(i);
    for (int j = run.first; j <= run.last; ++j) {
      if (same(candidate, store.voice(against, j))) {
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

// Marks in the bank on show the voices that the grouping rule of near-copies puts in an earlier
// voice's group: in position order, a voice within the limit of an earlier leader is marked,
// any other one leads. Marks change no sound byte, so they never decide another mark.
void markNearCopies(BankStore& store, int bank, int limit) {
  std::vector<int> leaders;
  for (int i = 1; i <= kVoicesPerBank; ++i) {
    VoiceRecord& candidate = store.voice(bank, i);
    const bool near = std::any_of(leaders.begin(), leaders.end(), [&](int leader) {
      return soundDifference(candidate, store.voice(bank, leader)) <= limit;
    });
    if (near) {
      blankVoice(candidate);
    } else {
      leaders.push_back(i);
    }
  }
}

using Marking = std::function<void(BankStore& store, int bank)>;

void thinCurrentBank(Librarian& librarian, Console& console, const Marking& mark,
                     std::string_view done) {
  console.setColours(Colour::Cyan, Colour::Black, Blink::On);
  console.showCentred(kComparing);
  console.setColours(Colour::Cyan, Colour::Black);
  console.present();
  mark(librarian.store, librarian.currentBank);
  librarian.store.markChanged(librarian.currentBank);
  confirm(console, done);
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
  // The same bank twice is thinned as inside one bank, not wiped out.
  markDuplicates(librarian.store, marked, against, sameVoice,
                 marked == against ? higherVoices : everyVoice);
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
    // The last of a group of copies keeps its name.
    thinCurrentBank(
        librarian, console,
        [](BankStore& store, int bank) {
          markDuplicates(store, bank, bank, sameVoice, higherVoices);
        },
        "Duplicates in current bank Marked!");
  } else if (answer == "B") {
    thinBetweenBanks(librarian, console);
  }
}

void thinBySoundCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Thin Out Voices of the Same Sound");
  console.writeLine();
  // The first voice of each sound keeps its name.
  thinCurrentBank(
      librarian, console,
      [](BankStore& store, int bank) {
        markDuplicates(store, bank, bank, sameSound, earlierVoices);
      },
      "Voices of the same sound in current bank Marked!");
}

void thinNearCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Thin Out Near-Copies");
  console.writeLine();
  const std::optional<int> limit = askMostDifference(console);
  if (!limit) return;
  // Each leader keeps its name.
  thinCurrentBank(
      librarian, console,
      [limit = *limit](BankStore& store, int bank) { markNearCopies(store, bank, limit); },
      "Near-copies in current bank Marked!");
}

}  // namespace zem
