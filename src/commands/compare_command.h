#pragma once

namespace zem {

class Console;
struct Librarian;

/// "CV": tells whether two voices, of the current bank or of any two banks, are identical.
void compareVoiceCommand(Librarian& librarian, Console& console);

}  // namespace zem
