#pragma once

namespace zem {

class Console;
struct Librarian;

/// "D": lists the entries that match a typed pattern ("*.a1?" when none is typed).
void directoryCommand(Librarian& librarian, Console& console);

}  // namespace zem
