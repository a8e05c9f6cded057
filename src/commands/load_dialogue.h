#pragma once

#include <functional>
#include <string_view>
#include <system_error>

#include "system/file_bytes.h"

namespace zem {

class Console;
struct Librarian;

/// How a load ended.
enum class LoadResult {
  Loaded,         ///< the voices are in; currentBank holds the first (or only) set
  NotRecognised,  ///< not a voice, song or all file; the message and pause have been shown
  CannotOpen,     ///< the file cannot be opened for reading; nothing shown, nothing changed
};

/// How a load ended, and why a file could not be opened.
struct LoadOutcome {
  LoadResult result = LoadResult::CannotOpen;
  std::error_code error;  ///< with CannotOpen: the system's reason
};

/// Loads a voice, song or all file into a bank (an all file asks for its first bank; Esc there
/// throws Cancelled with nothing changed); the path may lead into a disk image (see
/// readTypedFile). A file larger than any of the keyboard's is not recognised, and is not read
/// whole.
LoadOutcome loadFile(Librarian& librarian, Console& console, std::string_view path, int bank);

/// How the loader reads a whole file, given the path as typed; tests put one in that fails.
using ReadWholeFile = std::function<FileBytes(std::string_view typedPath)>;

/// loadFile reading the file through `read`. A read that fails shows "Operation aborted!"
/// with its pause and the reason on row 43, and throws CommandAbandoned; nothing has changed
/// then.
LoadOutcome loadFile(Librarian& librarian, Console& console, std::string_view path, int bank,
                     const ReadWholeFile& read);

}  // namespace zem
