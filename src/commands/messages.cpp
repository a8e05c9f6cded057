/*
 * Ends a command with centred text that stays up until a key is pressed.
 */
#include "commands/messages.h"

#include "console/console.h"

namespace zem {

void showMessage(Console& console, std::initializer_list<std::string_view> lines) {
  console.writeLine();
  for (std::string_view line : lines) console.showCentred(line);
  console.pressAnyKey();
}

}  // namespace zem
