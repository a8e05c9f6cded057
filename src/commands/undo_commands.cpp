#include "commands/undo_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

// One centred line between empty rows, then the pause; the step has already been taken, so a
// Ctrl-C at the pause loses nothing.
void tell(Console& console, const std::optional<StepReport>& step, std::string_view done,
          std::string_view nothing) {
  console.clearTextWindow();
  console.writeLine();
  console.showCentred(step ? std::string(done) + ": " + step->label + " (bank" +
                                 numberText(step->bank) + ")"
                           : std::string(nothing));
  console.writeLine();
  console.pressAnyKey();
}

}  // namespace

void undoCommand(Librarian& librarian, Console& console) {
  tell(console, librarian.history.undo(librarian), "Undone", "Nothing to undo.");
}

void redoCommand(Librarian& librarian, Console& console) {
  tell(console, librarian.history.redo(librarian), "Redone", "Nothing to redo.");
}

}  // namespace zem
