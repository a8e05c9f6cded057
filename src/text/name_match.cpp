/*
 * Compares a typed name with one on disk in the form in which code page 437 shows it, position by
 * position and without regard to case.
 */
#include "text/name_match.h"

#include <string>
#include <vector>

#include "text/cp437.h"
#include "text/text_forms.h"

namespace zem {

NameMatch matchTypedName(std::string_view typed, std::string_view onDisk) {
  const std::vector<ShownCharacter> shown = shownCharacters(onDisk);
  if (shown.size() != typed.size()) return NameMatch::None;
  std::string visible;
  for (const ShownCharacter& character : shown) visible += character.byte;
  const std::string upperVisible = upperCase(visible);
  const std::string upperTyped = upperCase(typed);
  NameMatch match = NameMatch::CaseBlind;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A real '?' on disk takes the other branch, so it leaves the result at CaseBlind.
    if (shown[i].standIn) {
      if (typed[i] != '?') return NameMatch::None;
      match = NameMatch::StandIn;
    } else if (upperVisible[i] != upperTyped[i]) {
      return NameMatch::None;
    }
  }
  return match;
}

}  // namespace zem
