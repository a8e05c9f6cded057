/*
 * Turns a folder into path bounds: "/a//" gives root "/a", from "/a/" and to "/a0".
 */
#include "catalogue/path_range.h"

namespace zem {

PathRange pathRangeOf(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  std::string from(folder);
  if (!from.ends_with('/')) from += '/';
  std::string to = from;
  to.back() = '0';
  return {std::string(folder), std::move(from), std::move(to)};
}

}  // namespace zem
