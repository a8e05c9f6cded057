#pragma once

#include <string>

namespace zem {

class Console;
struct Librarian;

/// The printed bank list of a bank: heading, 32 rows of four voices, form feed; CR LF lines.
std::string bankListPage(const Librarian& librarian, int bank);

/// "P": prints the list of the bank on show on "lpt1:".
void printBankCommand(Librarian& librarian, Console& console);

}  // namespace zem
