#pragma once

namespace zem {

class Console;
struct Librarian;

/// "T": marks voices that are exact copies of others, in the bank on show or between banks.
void thinDupesCommand(Librarian& librarian, Console& console);

}  // namespace zem
