#pragma once

namespace zem {

class Console;
struct Librarian;

/// "COLOR": sets the colours of voice names, voice numbers and border for this run.
void colourCommand(Librarian& librarian, Console& console);

}  // namespace zem
