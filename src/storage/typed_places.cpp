#include "storage/typed_places.h"

#include <system_error>
#include <utility>

#include "storage/disk_images.h"
#include "system/file_lookup.h"
#include "text/cp437.h"

namespace zem {
namespace {

bool isFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

// Short names hold the disk's own bytes, which are code page 437 like the typed text; long
// names are UTF-8. A name that the bytes as typed do not find is tried as UTF-8 too.
template <typename Lookup>
auto byTypedName(std::string_view typed, Lookup lookup) {
  auto found = lookup(typed);
  if (found || found.error() != ReadFault::NotFound) return found;
  const std::string utf8 = cp437ToUtf8(typed);
  return utf8 == typed ? found : lookup(utf8);
}

}  // namespace

std::optional<ImageSplit> splitAtDiskImage(std::string_view path, PartLookup lookup) {
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    const std::string_view before = path.substr(0, slash);
    // A leading or doubled slash ends no part.
    if (before.empty() || before.back() == '/') continue;
    std::optional<std::filesystem::path> found = lookup(before);
    if (found && isFolder(*found)) continue;
    if (found && isDiskImage(*found)) return ImageSplit{*std::move(found), path.substr(slash + 1)};
    break;  // nothing, or a plain file, where a folder should be
  }
  return std::nullopt;
}

ImageTarget imageTarget(std::filesystem::path image, std::string_view inside) {
  const std::size_t slash = inside.rfind('/');
  if (slash == std::string_view::npos) return {std::move(image), "", std::string(inside)};
  return {std::move(image), std::string(inside.substr(0, slash)),
          std::string(inside.substr(slash + 1))};
}

std::optional<TypedPlace> findTypedPlace(std::string_view typedPath) {
  if (auto split = splitAtDiskImage(typedPath, findExistingFile)) {
    return TypedPlace{std::move(split->image), std::string(split->inside)};
  }
  // Otherwise the path ends on the file system, where the lookup without regard to case may
  // still lead through a folder whose name differs in case from a plain file's.
  const std::optional<std::filesystem::path> found = findExistingFile(typedPath);
  if (!found) return std::nullopt;
  return TypedPlace{*found, std::nullopt};
}

std::optional<TypedPlace> findTypedFolder(std::string_view typedFolder) {
  if (typedFolder.empty()) return TypedPlace{".", std::nullopt};
  std::optional<TypedPlace> place = findTypedPlace(typedFolder);
  if (place && !place->insideImage && isDiskImage(place->file)) place->insideImage.emplace();
  return place;
}

Expected<DirEntry, ReadFault> findInImage(const FatImage& image, std::string_view typedPath) {
  return byTypedName(typedPath, [&image](std::string_view path) { return image.find(path); });
}

Expected<ImageListing, ReadFault> listInImage(const FatImage& image, std::string_view typedFolder) {
  return byTypedName(typedFolder, [&image](std::string_view path) { return image.list(path); });
}

std::string shownName(const DirEntry& entry) {
  return entry.longName.empty() ? entry.shortName : utf8ToCp437(entry.longName);
}

}  // namespace zem
