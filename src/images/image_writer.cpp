#include "images/image_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "images/image_check.h"
#include "images/image_errors.h"
#include "images/image_paths.h"
#include "images/mtools_copy.h"
#include "images/short_names.h"
#include "system/file_bytes.h"
#include "system/file_errors.h"
#include "system/safe_write.h"
#include "system/temporary_file.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using Bytes = std::span<const std::uint8_t>;
using BootSector = std::array<std::uint8_t, fat::boot::kSize>;

BootSector bootSectorOf(Bytes image) {
  BootSector sector{};
  std::copy_n(image.begin(), sector.size(), sector.begin());
  return sector;
}

// mtools refuses a disk whose boot sector gives no heads or no sectors per track (some
// formatters, older Atari ones among them, leave them 0), though an image file has no use for
// either, and no configuration of it changes that. The copy mtools works on gets mtools' own
// stand-in, 1, for each that is missing; the real boot sector is put back afterwards.
void standInForMissingGeometry(std::span<std::uint8_t> image) {
  for (const fat::Field field : {fat::boot::kSectorsPerTrack, fat::boot::kHeads}) {
    if (fat::readField(image, field) == 0) image[field.offset] = 1;
  }
}

std::uint64_t clustersFor(std::uint64_t size, const FatGeometry& geometry) {
  return (size + geometry.clusterBytes() - 1) / geometry.clusterBytes();
}

// Whether the file's clusters fit in those that are free and those the file it replaces
// gives up.
bool hasRoom(const FatImage& image, const std::optional<DirEntry>& replaced, std::size_t size) {
  const FatGeometry& geometry = image.geometry();
  std::uint64_t available = image.freeBytes() / geometry.clusterBytes();
  if (replaced) available += clustersFor(replaced->size, geometry);
  return clustersFor(size, geometry) <= available;
}

std::string joined(std::string_view folder, std::string_view name) {
  return folder.empty() ? std::string(name) : std::string(folder) + "/" + std::string(name);
}

// The folder's path as mtools is given it: the 8.3 name each folder on the way has on the
// disk, so that no typed text reaches mtools but a checked 8.3 name. The error when a part of
// it is missing, not a folder, or has no such name.
Expected<std::string, std::error_code> mtoolsFolderPath(const FatImage& image,
                                                        std::string_view folder) {
  std::string typedSoFar;
  std::string path;
  for (const std::string_view part : pathParts(folder)) {
    typedSoFar = joined(typedSoFar, part);
    const auto entry = image.find(typedSoFar);
    if (!entry) return makeImageError(entry.error());
    if (!entry->isFolder()) return makeImageError(ReadFault::NotAFolder);
    const std::optional<std::string> shortName = keyboardShortName(entry->shortName);
    if (!shortName) return makeImageError(ImageWriteFault::NotShortName);
    path += *shortName + "/";
  }
  return path;
}

// Whether the image mtools left holds what it should: a whole, consistent disk with the file
// under its 8.3 name alone, holding exactly the bytes. Its bytes back when it does.
Expected<ImageBytes, std::error_code> checkedResult(ImageBytes written, std::string_view path,
                                                    std::string_view name, Bytes bytes) {
  auto image = FatImage::parse(std::move(written));
  if (!image || checkImage(*image)) return makeImageError(ImageWriteFault::WrittenBadly);
  const auto entry = image->find(path);
  if (!entry || entry->shortName != name || !entry->longName.empty()) {
    return makeImageError(ImageWriteFault::WrittenBadly);
  }
  const auto contents = image->read(*entry);
  if (!contents || !std::equal(contents->begin(), contents->end(), bytes.begin(), bytes.end())) {
    return makeImageError(ImageWriteFault::WrittenBadly);
  }
  return std::move(*image).takeBytes();
}

// mcopy writes the file into a copy of the image beside it; the copy's bytes afterwards, with
// the real boot sector back in place.
Expected<ImageBytes, std::error_code> copyWrittenByMtools(const fs::path& image, Bytes original,
                                                          std::string_view mtoolsPath, Bytes bytes,
                                                          ProgramRunner& runner,
                                                          const FileLayer& files) {
  const fs::path folder = image.has_parent_path() ? image.parent_path() : fs::path(".");
  TemporaryFile copy(files, folder);
  if (copy.fd() < 0) return copy.error();
  TemporaryFile config(files, folder);
  if (config.fd() < 0) return config.error();
  ImageBytes given(original.begin(), original.end());
  standInForMissingGeometry(given);
  if (const std::error_code error = writeWholeFile(copy.path(), given)) return error;
  std::error_code error;
  const fs::path copyPath = fs::absolute(copy.path(), error);
  if (error) return error;
  const fs::path configPath = fs::absolute(config.path(), error);
  if (error) return error;
  const ProgramResult run = runner.run(mcopyRequest(copyPath, mtoolsPath, bytes, configPath));
  if (const std::error_code failed = mtoolsError(run)) return failed;
  FileBytes written = readWholeFile(copy.path(), kLargestImageSize);
  if (written.status != FileBytes::Status::Read) return written.error;
  // mcopy has no business with the boot sector or the image's size.
  if (written.bytes.size() != original.size() ||
      bootSectorOf(written.bytes) != bootSectorOf(given)) {
    return makeImageError(ImageWriteFault::WrittenBadly);
  }
  const BootSector real = bootSectorOf(original);
  std::copy(real.begin(), real.end(), written.bytes.begin());
  return std::move(written.bytes);
}

}  // namespace

std::error_code writeIntoImage(const ImageTarget& target, Bytes bytes, ProgramRunner& runner,
                               const FileLayer& files) {
  const std::optional<std::string> name = keyboardShortName(target.name);
  if (!name) return makeImageError(ImageWriteFault::NotShortName);
  // A write-protected image is refused before mtools does any work for nothing.
  if (files.mayWrite(target.image.c_str()) != 0) return lastError();
  // Taken before the read: a change made after it shows at the replace.
  const std::optional<FileVersion> version = versionOf(target.image);
  if (!version) return lastError();
  FileBytes original = readWholeFile(target.image, kLargestImageSize);
  if (original.status != FileBytes::Status::Read) return original.error;
  const auto image = FatImage::parse(std::move(original.bytes));
  if (!image || checkImage(*image)) return makeImageError(ImageWriteFault::Damaged);
  const auto folderPath = mtoolsFolderPath(*image, target.folder);
  if (!folderPath) return folderPath.error();
  const std::string path = joined(target.folder, *name);
  std::optional<DirEntry> replaced;
  if (const auto existing = image->find(path)) {
    if (existing->isFolder()) return std::make_error_code(std::errc::is_a_directory);
    replaced = *existing;
  }
  if (!hasRoom(*image, replaced, bytes.size())) return makeImageError(ImageWriteFault::ImageFull);
  auto written =
      copyWrittenByMtools(target.image, image->bytes(), *folderPath + *name, bytes, runner, files);
  if (!written) return written.error();
  const auto checked = checkedResult(*std::move(written), path, *name, bytes);
  if (!checked) return checked.error();
  const std::error_code put = replaceFile(target.image, *checked, files, LinkRule::Follow, version);
  if (put == changedMeanwhile()) return makeImageError(ImageWriteFault::ChangedMeanwhile);
  return put;
}

}  // namespace zem
