#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zem {

/// The existing file a typed path names, matching each part of the path without regard to
/// case when it does not exist as typed (an exact match wins, otherwise the first in sorted
/// order). The path is code page 437 text as typed; nothing when no such file exists.
std::optional<std::filesystem::path> findExistingFile(std::string_view typedPath);

}  // namespace zem
