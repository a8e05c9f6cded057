#pragma once

#include <string>
#include <string_view>

namespace zem {

/// The paths under a folder in the catalogue's byte order of paths: the folder itself
/// (`root`, without the slashes at its end, "/" alone excepted), and from `from` ("F/") to just
/// before `to` ("F0": '0' follows '/').
struct PathRange {
  std::string root;
  std::string from;
  std::string to;
};

PathRange pathRangeOf(std::string_view folder);

}  // namespace zem
