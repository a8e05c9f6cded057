#pragma once

namespace zem {

class Console;
struct Librarian;

/// Every menu command has this shape: it works on the librarian's state and talks through
/// the console, and keeps nothing between runs.
using Command = void (*)(Librarian&, Console&);

}  // namespace zem
