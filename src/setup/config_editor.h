#pragma once

#include "system/file_layer.h"

namespace zem {

class Console;
class Terminal;

/// The configuration editor on a terminal, from its first question to its last key, after
/// sweeping away the temporary files that runs ended by force left behind; the exit status.
int runSetup(Terminal& terminal);

/// The configuration editor's whole dialogue; writes ZEMBRAVA.ACF through the file layer and
/// throws std::system_error when that fails, leaving the old file as it was.
void runConfigEditor(Console& console, const FileLayer& files = FileLayer::system());

}  // namespace zem
