/*
 * Turns a terminal type and what its description says into a refusal line, or nullopt when the
 * terminal is usable.
 */
#include "console/terminal_check.h"

namespace zem {

std::optional<std::string> terminalRefusal(std::string_view type, TerminalDescription description) {
  if (type.empty()) return "the terminal type is not set (TERM)";
  const std::string quoted = "'" + std::string(type) + "'";
  switch (description) {
    case TerminalDescription::Usable:
      return std::nullopt;
    case TerminalDescription::Unknown:
      return "unknown terminal type " + quoted;
    case TerminalDescription::HardCopy:
    case TerminalDescription::NoCursorAddressing:
      // Both kinds lack what the screen needs, so they share the message below.
      break;
  }
  return "the terminal type " + quoted + " cannot place the cursor";
}

}  // namespace zem
