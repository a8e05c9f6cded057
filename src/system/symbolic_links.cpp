/*
 * Resolves a path through its symbolic links one at a time, so that the end of the chain is found
 * even when nothing exists there.
 */
#include "system/symbolic_links.h"

namespace zem {

namespace fs = std::filesystem;

fs::path linkedPath(const fs::path& link, const fs::path& contents) {
  return contents.is_absolute() ? contents : link.parent_path() / contents;
}

fs::path followLinks(const fs::path& path, std::error_code& error) {
  // As many as the kernel follows in one path (MAXSYMLINKS).
  constexpr int kMostLinks = 40;
  fs::path at = path;
  for (int links = 0;; ++links) {
    std::error_code notThere;
    if (!fs::is_symlink(fs::symlink_status(at, notThere))) return at;
    // Tested only once the path has proved to be a link, so a chain of exactly 40 links still
    // resolves.
    if (links == kMostLinks) {
      error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      return {};
    }
    const fs::path contents = fs::read_symlink(at, error);
    if (error) return {};
    at = linkedPath(at, contents);
  }
}

}  // namespace zem
