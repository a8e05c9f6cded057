#pragma once

namespace zem {

class Console;
struct Librarian;

/// "T": marks voices that are exact copies of others, in the bank on show or between banks.
void thinDupesCommand(Librarian& librarian, Console& console);

/// "TS": marks, in the bank on show, each voice whose sound equals an earlier voice's, whatever
/// the names and categories.
void thinBySoundCommand(Librarian& librarian, Console& console);

/// "TN": asks for the most bytes that may differ and marks, in the bank on show, each voice
/// whose sound is within that many bytes of an earlier voice that keeps its name.
void thinNearCommand(Librarian& librarian, Console& console);

}  // namespace zem
