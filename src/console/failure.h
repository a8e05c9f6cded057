#pragma once

#include <string_view>

namespace zem {

class Console;

/// Thrown by the failure reports once the user has seen them: the command is abandoned and
/// the main loop goes on at its top. Files and devices close as the stack unwinds.
struct CommandAbandoned {};

// Each report can say why on row 43 (the file and the system's reason) while it waits; the
// next main screen clears that line again.

/// "Operation aborted!" and the pause.
[[noreturn]] void reportAborted(Console& console, std::string_view reason = {});
/// An empty row, "File Not Found!" and a key wait that leaves the key waiting.
[[noreturn]] void reportFileNotFound(Console& console, std::string_view reason = {});
/// The write error in a cleared text window and the pause.
[[noreturn]] void reportWriteFailed(Console& console, std::string_view reason = {});

/// Shows what reportAborted shows, without leaving the caller.
void showAborted(Console& console, std::string_view reason = {});

}  // namespace zem
