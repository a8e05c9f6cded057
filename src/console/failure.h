#pragma once

namespace zem {

class Console;

/// Thrown by the failure reports once the user has seen them: the command is abandoned and
/// the main loop goes on at its top. Files and devices close as the stack unwinds.
struct CommandAbandoned {};

/// "Operation aborted!" and the pause.
[[noreturn]] void reportAborted(Console& console);
/// An empty row, "File Not Found!" and a key wait that leaves the key waiting.
[[noreturn]] void reportFileNotFound(Console& console);
/// The write error in a cleared text window and the pause.
[[noreturn]] void reportWriteFailed(Console& console);

/// Shows what reportAborted shows, without leaving the caller.
void showAborted(Console& console);

}  // namespace zem
