#pragma once

namespace zem {

class Console;
struct Librarian;

/// The frame of shade characters and the status rows 1 and 2 (rows 1 to 36).
void drawMainScreen(const Librarian& librarian, Console& console);
/// Row 43 below the text window: the first pending status note once, otherwise the hint to
/// the commands the menu lines do not show.
void drawStatusRow(Librarian& librarian, Console& console);
/// Numbers, names and category codes of the 128 voices of the bank on show.
void drawBankGrid(const Librarian& librarian, Console& console);

}  // namespace zem
