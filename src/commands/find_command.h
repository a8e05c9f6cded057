#pragma once

namespace zem {

class Console;
struct Librarian;

/// "F": finds voices by a part of their names in the catalogue of a collection, lists them on
/// the whole screen and copies the one chosen into a voice of the bank on show.
void findCommand(Librarian& librarian, Console& console);

/// "FS": finds the catalogue's voices whose sound differs from a voice of the bank on show in
/// at most a number of bytes, lists them as Find does with each one's difference, and copies
/// the one chosen into a voice of the bank on show.
void findSimilarCommand(Librarian& librarian, Console& console);

}  // namespace zem
