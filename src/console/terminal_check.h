#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zem {

/// What the terminal description of a terminal type says, as far as showing a screen goes.
enum class TerminalDescription {
  Usable,              ///< it can place the cursor anywhere
  Unknown,             ///< no description of that name (or only a generic one)
  HardCopy,            ///< a terminal that prints on paper
  NoCursorAddressing,  ///< a description without cursor addressing, such as "dumb"
};

/// The one line with which the program refuses a terminal, or nothing when the terminal can show
/// its screen. An empty type means TERM is not set.
std::optional<std::string> terminalRefusal(std::string_view type, TerminalDescription description);

}  // namespace zem
