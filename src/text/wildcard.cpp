#include "text/wildcard.h"

#include <optional>
#include <string>

#include "text/text_forms.h"

namespace zem {

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  const std::string p = upperCase(pattern);
  const std::string n = upperCase(name);
  std::size_t pi = 0;
  std::size_t ni = 0;
  // Where the last * stood and how much of the name it has taken so far: on a mismatch it
  // takes one character more.
  std::optional<std::size_t> star;
  std::size_t starName = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      starName = ni;
    } else if (star) {
      pi = *star + 1;
      ni = ++starName;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace zem
