#pragma once

namespace zem {

class Console;
struct Librarian;

/// "S": sorts the bank on show by voice name or by category, keeping equal keys in order.
void sortBankCommand(Librarian& librarian, Console& console);

}  // namespace zem
