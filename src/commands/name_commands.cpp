#include "commands/name_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "commands/typed_numbers.h"
#include "console/console.h"
#include "library/librarian.h"

namespace zem {
namespace {

constexpr std::string_view kOutOfRange = "Out of Range!";
constexpr int kListedCategories = kCategoryCount - 1;  // "--" is given by number, never listed

// Clears the window, shows the title and an empty line, and asks for a voice of the current
// bank; nothing when the number typed selects no voice.
std::optional<int> askVoiceNumber(Console& console, std::string_view title,
                                  std::string_view prompt) {
  console.clearTextWindow();
  console.showCentred(title);
  console.writeLine();
  const float typed = console.askNumber(prompt);
  if (!isVoiceNumber(typed)) return std::nullopt;
  return selectedNumber(typed);
}

void refuseVoiceNumber(Console& console) {
  console.showCentred(kOutOfRange);
  console.writeLine();
  console.pressAnyKey();
}

// Eight columns an entry, so that ten entries fill one row exactly.
std::string categoryList() {
  std::string list;
  for (int category = 1; category <= kListedCategories; ++category) {
    const std::string number = std::to_string(category);
    list += std::string(3 - number.size(), ' ') + number + " " + categoryCode(category) + "  ";
  }
  return list;
}

}  // namespace

void changeNameCommand(Librarian& librarian, Console& console) {
  const std::optional<int> number =
      askVoiceNumber(console, "Change Voice Name Option", "Enter Voice Number to edit:");
  if (!number) {
    refuseVoiceNumber(console);
    return;
  }
  VoiceRecord& record = librarian.store.voice(librarian.currentBank, *number);
  console.clearTextWindow();
  console.writeLine();
  console.writeText("                        Current Voice Name - ");
  console.writeLine(voiceName(record));
  console.writeLine();
  setVoiceName(record,
               console.readText("             Enter new Voice Name (10 Characters Max) - ", true));
  librarian.store.markChanged(librarian.currentBank);
}

void changeCategoryCommand(Librarian& librarian, Console& console) {
  const std::optional<int> number =
      askVoiceNumber(console, "Change Voice Catagory Option", "Enter Number of Voice to Edit:");
  if (!number) {
    refuseVoiceNumber(console);
    return;
  }
  VoiceRecord& record = librarian.store.voice(librarian.currentBank, *number);
  console.writeText("                            Current Voice Catagory - ");
  console.writeLine(categoryCode(voiceCategory(record)));
  console.writeLine();
  console.writeText(categoryList());
  // The list ends at the right edge, so the first line end only closes its last row.
  console.writeLine();
  console.writeLine();
  const float category = console.askNumber("Enter new Voice Catagory Number (0 - 20) -");
  if (category < 0 || category > kListedCategories) {
    console.showCentred("Error - Out of range!");
    console.pressAnyKey();
    return;
  }
  setVoiceCategory(record, selectedNumber(category));
  librarian.store.markChanged(librarian.currentBank);
}

void killVoiceCommand(Librarian& librarian, Console& console) {
  const std::optional<int> number =
      askVoiceNumber(console, "Kill Voice", "Enter Number of Voice to Kill:");
  if (!number) return;
  blankVoice(librarian.store.voice(librarian.currentBank, *number));
  librarian.store.markChanged(librarian.currentBank);
}

}  // namespace zem
