#include "storage/typed_files.h"

#include <optional>
#include <string>

#include "images/image_writer.h"
#include "storage/disk_images.h"
#include "storage/typed_places.h"
#include "system/safe_write.h"
#include "system/spawn_runner.h"
#include "text/cp437.h"

namespace zem {

FileBytes readTypedFile(std::string_view typedPath, std::size_t limit) {
  const std::optional<TypedPlace> place = findTypedPlace(typedPath);
  if (!place) return {};
  if (!place->insideImage) return readWholeFile(place->file, limit);
  auto image = openDiskImage(place->file);
  if (!image) return {image.error(), {}};
  const auto entry = findInImage(*image, *place->insideImage);
  if (!entry || entry->isFolder()) return {};
  // Read before the size is judged, so that a size no chain of the disk can have is damage
  // (a file that cannot be opened) rather than a large file.
  auto contents = image->read(*entry);
  if (!contents) return {};
  if (contents->size() > limit) return {FileBytes::Status::TooLarge, {}};
  return {FileBytes::Status::Read, *std::move(contents)};
}

std::error_code writeTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                               ProgramRunner& runner, const FileLayer& files) {
  const std::size_t slash = typedPath.rfind('/');
  if (slash != std::string_view::npos) {
    const std::optional<TypedPlace> folder = findTypedFolder(typedPath.substr(0, slash + 1));
    if (folder && folder->insideImage) {
      // Long names inside the image are UTF-8; the file's own name must be plain 8.3.
      const ImageTarget target{folder->file, cp437ToUtf8(*folder->insideImage),
                               std::string(typedPath.substr(slash + 1))};
      return writeIntoImage(target, bytes, runner, files);
    }
  }
  return replaceTypedFile(typedPath, bytes, files);
}

std::error_code writeTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes) {
  SpawnRunner runner;
  return writeTypedFile(typedPath, bytes, runner);
}

}  // namespace zem
