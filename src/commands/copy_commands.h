#pragma once

namespace zem {

class Console;
struct Librarian;

/// "C": copies one voice to any place of any bank.
void voiceCopyCommand(Librarian& librarian, Console& console);
/// "CR": copies a run of voices of one bank to consecutive places of a bank.
void rangeCopyCommand(Librarian& librarian, Console& console);
/// "CB": copies a whole bank, with its file name, over another bank.
void bankCopyCommand(Librarian& librarian, Console& console);

}  // namespace zem
