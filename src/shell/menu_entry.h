#pragma once

#include <span>
#include <string_view>

#include "commands/command.h"

namespace zem {

/// A word typed at the menu and the command it runs.
struct MenuEntry {
  std::string_view selection;
  std::string_view name;  ///< as the menu lines name it; Undo and Redo say it
  Command command;        ///< none for "E"
  bool undoable = true;   ///< what it changes in the banks is one step of the history
};

/// A word that the four menu lines do not show, with what "?" says of it.
struct ExtraCommand {
  MenuEntry entry;
  std::string_view description;
};

/// The words beyond the menu lines, in the order "?" lists them.
std::span<const ExtraCommand> extraCommands();

/// "?": lists the words the menu lines do not show, one line each, then the pause.
void moreCommandsCommand(Librarian& librarian, Console& console);

}  // namespace zem
