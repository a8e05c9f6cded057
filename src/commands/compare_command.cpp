/*
 * Asks for two voices, within the bank on show or across banks, and tells whether they match. Both
 * dialogues keep the answers as typed floats, test their ranges, and hand two TypedVoice pairs to
 * showResult. Only there do the numbers become the integers that index the store, so the range
 * tests must come first.
 */
#include "commands/compare_command.h"

#include <string>
#include <string_view>

#include "commands/typed_numbers.h"
#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kFirstVoice = "Enter First Voice Number (1 - 128) - ";
constexpr std::string_view kSecondVoice = "Enter Second Voice Number (1 - 128) -";
constexpr std::string_view kFirstBank = "Enter Bank containing First Voice Number -";
constexpr std::string_view kSecondBank = "Enter Bank containing Second Voice Number -";

// One voice as typed: the bank (the current one when not asked for) and the voice number.
struct TypedVoice {
  float bank;
  float number;
};

// Shows the refusal and waits; it does not end the dialogue itself, so each caller returns right
// after it.
void refuseOutOfRange(Console& console) {
  console.showCentred("Error - Selections out of Range!");
  console.pressAnyKey();
}

// The line shows the numbers as typed; the voices compared are the ones they select.
void showResult(Librarian& librarian, Console& console, std::string_view voices, TypedVoice first,
                TypedVoice second) {
  const BankStore& store = librarian.store;
  // selectedNumber is applied to bank and voice alike, so a fraction typed for either is settled
  // here and not in the dialogues.
  const bool same =
      sameVoice(store.voice(selectedNumber(first.bank), selectedNumber(first.number)),
                store.voice(selectedNumber(second.bank), selectedNumber(second.number)));
  console.writeLine();
  console.showCentred("Voices " + std::string(voices) + (same ? " Match!!!" : " Do Not Match!"));
  console.pressAnyKey();
}

void compareInCurrentBank(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  const float first = console.readNumber(kFirstVoice, true);
  const float second = console.readNumber(kSecondVoice, true);
  // Both voices are asked for before either is tested, so a bad first number is refused only after
  // the second answer. Two equal numbers are accepted.
  if (!isVoiceNumber(first) || !isVoiceNumber(second)) {
    refuseOutOfRange(console);
    return;
  }
  // The current bank becomes a float only to fit TypedVoice; it was not typed, so it needs no
  // range test.
  const auto bank = static_cast<float>(librarian.currentBank);
  showResult(librarian, console, numberText(first) + " and " + numberText(second), {bank, first},
             {bank, second});
}

void compareBetweenBanks(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  // All four numbers are typed before any of them is tested.
  TypedVoice first{};
  TypedVoice second{};
  first.bank = console.readNumber(kFirstBank, true);
  first.number = console.readNumber(kFirstVoice, true);
  second.bank = console.readNumber(kSecondBank, true);
  second.number = console.readNumber(kSecondVoice, true);
  const BankStore& store = librarian.store;
  // The bank limit depends on the store, while the voice limit is fixed. Answers 1, 5, 2 and 9
  // pair up as {1, 5} and {2, 9}; one bad answer refuses all four.
  if (!isBankNumber(first.bank, store) || !isBankNumber(second.bank, store) ||
      !isVoiceNumber(first.number) || !isVoiceNumber(second.number)) {
    refuseOutOfRange(console);
    return;
  }
  showResult(librarian, console,
             numberText(first.bank) + "-" + numberText(first.number) + " and " +
                 numberText(second.bank) + "-" + numberText(second.number),
             first, second);
}

}  // namespace

void compareVoiceCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Compare Voice Option");
  console.writeLine();
  const std::string choice = upperCase(
      console.readText("  Compare Voices in Current Bank, or Between Banks? (C or B)", false));
  // The answer was put in upper case, so "c" works too. Anything but C or B, an empty answer
  // included, ends the command without a message.
  if (choice == "C") compareInCurrentBank(librarian, console);
  if (choice == "B") compareBetweenBanks(librarian, console);
}

}  // namespace zem
