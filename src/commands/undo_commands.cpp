#include "commands/undo_commands.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

// One centred line between empty rows, then the pause; the step has already been taken, so a
// Ctrl-C at the pause loses nothing.
void show(Console& console, std::string_view line) {
  console.clearTextWindow();
  console.writeLine();
  console.showCentred(line);
  console.writeLine();
  console.pressAnyKey();
}

// With nothing to take, the screen is as it was and says so at once; a step taken is said once
// the main screen shows the banks as it left them.
void tell(Librarian& librarian, Console& console, const std::optional<StepReport>& step,
          std::string_view done, std::string_view nothing) {
  if (!step) {
    show(console, nothing);
    return;
  }
  librarian.stepReport =
      std::string(done) + ": " + step->label + " (bank" + numberText(step->bank) + ")";
}

}  // namespace

void undoCommand(Librarian& librarian, Console& console) {
  tell(librarian, console, librarian.history.undo(librarian), "Undone", "Nothing to undo.");
}

void redoCommand(Librarian& librarian, Console& console) {
  tell(librarian, console, librarian.history.redo(librarian), "Redone", "Nothing to redo.");
}

void showStepReport(Librarian& librarian, Console& console) {
  if (librarian.stepReport.empty()) return;
  const std::string line = std::move(librarian.stepReport);
  librarian.stepReport.clear();
  show(console, line);
}

}  // namespace zem
