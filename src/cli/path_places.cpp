#include "cli/path_places.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "storage/typed_places.h"

namespace zem {
bool pathExists(std::string_view path) {
  std::error_code ignored;
  const auto type = std::filesystem::symlink_status(std::filesystem::path(path), ignored).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

PathPlace placeOfPath(std::string_view path) {
  if (pathExists(path)) return {std::string(path), ""};
  // Each part as it is, with no lookup: the split looks at what stands there.
  const auto asItIs = [](std::string_view part) {
    return std::optional<std::filesystem::path>(std::filesystem::path(part));
  };
  if (const auto split = splitAtDiskImage(path, asItIs)) {
    return {split->image.native(), std::string(split->inside)};
  }
  return {std::string(path), ""};
}

}  // namespace zem
