#pragma once

namespace zem {

class Console;
struct Librarian;

/// "U": puts back what the last change of any bank changed and shows that bank; what it undid
/// waits in the librarian's step report. With nothing to undo it says so at once.
void undoCommand(Librarian& librarian, Console& console);
/// "R": makes the change last undone again and shows its bank; what it redid waits in the step
/// report.
void redoCommand(Librarian& librarian, Console& console);
/// Once the main screen shows the banks as Undo or Redo left them: what it did, in the text
/// window, and the pause. Nothing when no report waits.
void showStepReport(Librarian& librarian, Console& console);

}  // namespace zem
