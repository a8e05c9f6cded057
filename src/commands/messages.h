#pragma once

#include <initializer_list>
#include <string_view>

namespace zem {

class Console;

/// An empty line, the centred lines, and the pause on the row after them.
void showMessage(Console& console, std::initializer_list<std::string_view> lines);

}  // namespace zem
