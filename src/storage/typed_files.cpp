#include "storage/typed_files.h"

#include <optional>
#include <string>
#include <utility>

#include "images/image_errors.h"
#include "images/image_writer.h"
#include "storage/disk_images.h"
#include "storage/typed_places.h"
#include "system/file_lookup.h"
#include "system/safe_write.h"
#include "system/spawn_runner.h"
#include "text/cp437.h"

namespace zem {

namespace {

FileBytes cannotOpen(std::error_code error) {
  return {FileBytes::Status::CannotOpen, {}, error};
}

}  // namespace

FileBytes readTypedFile(std::string_view typedPath, std::size_t limit) {
  const std::optional<TypedPlace> place = findTypedPlace(typedPath);
  if (!place) return cannotOpen(std::make_error_code(std::errc::no_such_file_or_directory));
  if (!place->insideImage) return readWholeFile(place->file, limit);
  auto image = openDiskImage(place->file);
  if (!image) return {image.error().status, {}, image.error().error};
  const auto entry = findInImage(*image, *place->insideImage);
  if (!entry) return cannotOpen(makeImageError(entry.error()));
  if (entry->isFolder()) return cannotOpen(makeImageError(ReadFault::NotAFile));
  // Read before the size is judged, so that a size no chain of the disk can have is damage
  // (a file that cannot be opened) rather than a large file.
  auto contents = image->read(*entry);
  if (!contents) return cannotOpen(makeImageError(contents.error()));
  if (contents->size() > limit) {
    return {FileBytes::Status::TooLarge, {}, std::make_error_code(std::errc::file_too_large)};
  }
  return {FileBytes::Status::Read, *std::move(contents), {}};
}

std::error_code writeTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                               ProgramRunner& runner, const FileLayer& files) {
  if (auto split = splitAtDiskImage(typedPath, findExistingFile)) {
    ImageTarget target = imageTarget(std::move(split->image), split->inside);
    // Long names inside the image are UTF-8; the file's own name must be plain 8.3.
    target.folder = cp437ToUtf8(target.folder);
    return writeIntoImage(target, bytes, runner, files);
  }
  return replaceTypedFile(typedPath, bytes, files);
}

std::error_code writeTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes) {
  SpawnRunner runner;
  return writeTypedFile(typedPath, bytes, runner);
}

}  // namespace zem
