#pragma once

#include <initializer_list>
#include <string_view>

namespace zem {

class Console;

/// What a command shows before it ends on an answer it cannot take.
inline constexpr std::string_view kWrongAnswer =
    "That doesn't look quite right to me...Try that again.";

/// An empty line, the centred lines, and the pause on the row after them.
void showMessage(Console& console, std::initializer_list<std::string_view> lines);

}  // namespace zem
