#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zem {

/// The name as the keyboard reads it from its disks, an upper-case DOS 8.3 name ("LEAD.A1V"):
/// one to eight characters, then optionally a point and one to three more, each a letter, a
/// digit or one of $ % ' - _ @ ~ ` ! ( ) { } ^ # &. Small letters become capitals. Nothing when
/// the name does not fit; such a name never reaches mtools, where it could not become an
/// option, a wildcard or a second name.
std::optional<std::string> keyboardShortName(std::string_view name);

}  // namespace zem
