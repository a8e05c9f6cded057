#pragma once

#include <string_view>

namespace zem {

class Console;
struct Librarian;

/// How a load ended.
enum class LoadResult {
  Loaded,         ///< the voices are in; currentBank holds the first (or only) set
  NotRecognised,  ///< not a voice, song or all file; the message and pause have been shown
  CannotOpen,     ///< the file cannot be opened for reading; nothing shown, nothing changed
};

/// Loads a voice, song or all file into a bank (an all file asks for its first bank).
LoadResult loadFile(Librarian& librarian, Console& console, std::string_view path, int bank);

}  // namespace zem
