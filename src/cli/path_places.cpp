#include "cli/path_places.h"

#include <filesystem>
#include <system_error>

#include "storage/disk_images.h"

namespace zem {
bool pathExists(std::string_view path) {
  std::error_code ignored;
  const auto type = std::filesystem::symlink_status(std::filesystem::path(path), ignored).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

PathPlace placeOfPath(std::string_view path) {
  if (pathExists(path)) return {std::string(path), ""};
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    const std::string_view before = path.substr(0, slash);
    // A leading or doubled slash ends no part.
    if (before.empty() || before.back() == '/') continue;
    const std::filesystem::path part(before);
    std::error_code ignored;
    if (std::filesystem::is_directory(part, ignored)) continue;
    if (isDiskImage(part)) return {std::string(before), std::string(path.substr(slash + 1))};
    break;
  }
  return {std::string(path), ""};
}

}  // namespace zem
