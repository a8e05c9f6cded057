#pragma once

namespace zem {

class Console;
struct Librarian;

/// "L": asks for a bank and a file, lists the keyboard's files and loads the one named.
void loadFileCommand(Librarian& librarian, Console& console);
/// "W": writes the bank on show to a voice file named by a short name or a full path.
void writeFileCommand(Librarian& librarian, Console& console);

}  // namespace zem
