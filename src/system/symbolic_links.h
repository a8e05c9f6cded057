#pragma once

#include <filesystem>
#include <system_error>

namespace zem {

/// Where a symbolic link's contents lead: an absolute path as it is, a relative one from the
/// folder the link stands in.
std::filesystem::path linkedPath(const std::filesystem::path& link,
                                 const std::filesystem::path& contents);

/// The file a write to the path is meant for: the path itself unless it is a symbolic link,
/// otherwise the end of its chain of links, which need not exist. A chain longer than the
/// system follows (a loop) sets too_many_symbolic_link_levels.
std::filesystem::path followLinks(const std::filesystem::path& path, std::error_code& error);

}  // namespace zem
