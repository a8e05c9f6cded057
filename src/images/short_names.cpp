/*
 * Accepts a name only if its upper-case form fits 8.3, and returns that form. The same check
 * serves typed names and the short names of folders on the disk.
 */
#include "images/short_names.h"

#include <algorithm>

#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::size_t kMostNameCharacters = 8;
constexpr std::size_t kMostExtensionCharacters = 3;
constexpr std::string_view kMarks = "$%'-_@~`!(){}^#&";

bool allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kMarks.find(c) != kMarks.npos;
}

bool fits(std::string_view part, std::size_t most) {
  return !part.empty() && part.size() <= most && std::all_of(part.begin(), part.end(), allowed);
}

}  // namespace

std::optional<std::string> keyboardShortName(std::string_view name) {
  std::string upper = upperCase(name);
  // The split is at the first point. A second one lands in the extension and is refused, since
  // kMarks has no point; "LEAD." fails on its empty extension.
  const std::size_t point = upper.find('.');
  const std::string_view whole(upper);
  const std::string_view base = whole.substr(0, point);
  if (!fits(base, kMostNameCharacters)) return std::nullopt;
  if (point != std::string_view::npos && !fits(whole.substr(point + 1), kMostExtensionCharacters)) {
    return std::nullopt;
  }
  return upper;
}

}  // namespace zem
