#include "cli/path_places.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "storage/typed_places.h"
#include "text/cp437.h"

namespace zem {
bool pathExists(std::string_view path) {
  std::error_code ignored;
  const auto type = std::filesystem::symlink_status(std::filesystem::path(path), ignored).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

namespace {

// The place as the librarian finds a typed name: each part as it is, else without regard to
// case. Only for a path of UTF-8 that code page 437 can spell, as names typed there are.
std::optional<PathPlace> typedPlaceOf(std::string_view path) {
  const std::string typed = utf8ToCp437(path);
  if (cp437ToUtf8(typed) != path) return std::nullopt;
  const std::optional<TypedPlace> place = findTypedPlace(typed);
  if (!place) return std::nullopt;
  return PathPlace{place->file.native(), cp437ToUtf8(place->insideImage.value_or(""))};
}

// The place of a path whose every part is there as given, up to a disk image.
std::optional<PathPlace> exactPlaceOf(std::string_view path) {
  if (pathExists(path)) return PathPlace{std::string(path), ""};
  // Each part as it is, with no lookup: the split looks at what stands there.
  const auto asItIs = [](std::string_view part) {
    return std::optional<std::filesystem::path>(std::filesystem::path(part));
  };
  if (const auto split = splitAtDiskImage(path, asItIs)) {
    return PathPlace{split->image.native(), std::string(split->inside)};
  }
  return std::nullopt;
}

}  // namespace

PathPlace placeOfPath(std::string_view path) {
  if (auto place = exactPlaceOf(path)) return *place;
  if (auto place = typedPlaceOf(path)) return *place;
  return {std::string(path), ""};
}

}  // namespace zem
