#pragma once

#include <iostream>
#include <istream>
#include <ostream>
#include <span>
#include <string_view>

namespace zem {

/// zemtool on its arguments (those after the program's name), writing to the two streams as to
/// standard output and standard error, and reading `in` as standard input (the file "-"). The
/// exit status: 0 done, 1 nothing found, 2 an error (told in one line on the error stream), bad
/// arguments included.
int runZemtool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
               std::istream& in = std::cin);

}  // namespace zem
