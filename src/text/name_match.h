#pragma once

#include <string_view>

namespace zem {

/// How a typed name meets a name on disk, the better match first.
enum class NameMatch {
  CaseBlind,  ///< the same name but for the case of the letters a to z
  StandIn,    ///< so, and a '?' typed wherever the name shows a stand-in '?'
  None,
};

/// How a name typed in code page 437 meets a name as the file system holds it (shown as
/// shownCharacters shows it), so that any name a listing shows can be typed to find its file.
NameMatch matchTypedName(std::string_view typed, std::string_view onDisk);

}  // namespace zem
