#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "images/directory_entries.h"

namespace zem {

/// The parts of a path inside an image ("SUB/LEAD.A1V"): split at '/', with the empty parts
/// of doubled, leading or trailing slashes dropped. No parts name the root folder.
std::vector<std::string_view> pathParts(std::string_view path);

/// True when the names differ at most in the case of the letters a to z.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

/// The entry a name picks, as the keyboard's disks are read without regard to case: the
/// first whose long or short name equals it exactly, else the first that equals it without
/// regard to case; nullptr when none does.
const DirEntry* pickEntry(std::span<const DirEntry> entries, std::string_view name);

}  // namespace zem
