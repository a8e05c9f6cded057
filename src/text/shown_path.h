#pragma once

#include <string>
#include <string_view>

namespace zem {

/// A file name of any bytes as one line of UTF-8 text: valid UTF-8 stands as it is, a backslash
/// doubles, a tab, a line end or another control character stands as "\t", "\n" or "\xNN", and
/// so does each byte that is not part of a valid UTF-8 sequence. Names that differ stay
/// different, and a name that needs none of this is shown unchanged.
std::string shownPath(std::string_view bytes);

}  // namespace zem
