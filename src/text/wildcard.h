#pragma once

#include <string_view>

namespace zem {

/// Whether a name matches a wildcard pattern (* any run of characters, ? any one), both code
/// page 437 text, without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace zem
