#include "storage/typed_listing.h"

#include <filesystem>
#include <system_error>

#include "images/image_errors.h"
#include "images/image_paths.h"
#include "storage/disk_images.h"
#include "storage/typed_places.h"
#include "system/temporary_file.h"
#include "text/cp437.h"
#include "text/folder_and_name.h"
#include "text/wildcard.h"

namespace zem {
namespace {

/// A typed pattern's folder part (its slash kept) and its name part ("*" for none).
FolderAndName partsOf(std::string_view pattern) {
  FolderAndName parts = folderAndName(pattern);
  if (parts.name.empty()) parts.name = "*";
  return parts;
}

FolderContents listImageFolder(const std::filesystem::path& imageFile, std::string_view inside,
                               std::string_view name) {
  const auto image = openDiskImage(imageFile);
  if (!image) return {{}, std::nullopt, image.error().error};
  const auto entries = listInImage(*image, inside);
  if (!entries) return {{}, std::nullopt, makeImageError(entries.error())};
  FolderContents contents;
  for (const DirEntry& entry : *entries) {
    std::string shown = shownName(entry);
    if (wildcardMatch(name, shown) || wildcardMatch(name, entry.shortName)) {
      contents.entries.push_back({std::move(shown), entry.isFolder(), {}});
    }
  }
  sortEntries(contents.entries);
  contents.freeBytes = image->freeBytes();
  return contents;
}

// The folder's listing with images shown as folders: those that match, and with All the
// others too. Only the files the listing could show are looked into, one sector each.
FolderContents listFolder(std::string_view folder, std::string_view name, ImagesListed images) {
  FolderContents all = listMatching(std::string(folder) + "*");
  if (all.error) return all;
  FolderContents contents{{}, all.freeBytes, {}};
  for (FolderEntry& entry : all.entries) {
    const bool matches = wildcardMatch(name, entry.name);
    // The copy of an image that a write works on, or one a run ended by force left, is none
    // of the user's images.
    if (!matches && (images == ImagesListed::Matching || isTemporaryFileName(entry.name))) {
      continue;
    }
    const bool image = !entry.folder && isDiskImage(entry.path);
    if (!matches && !image) continue;
    entry.folder = entry.folder || image;
    contents.entries.push_back(std::move(entry));
  }
  return contents;
}

}  // namespace

FolderContents listTypedPattern(std::string_view pattern, ImagesListed images) {
  const FolderAndName parts = partsOf(pattern);
  const std::optional<TypedPlace> folder = findTypedFolder(parts.folder);
  if (folder && folder->insideImage) {
    return listImageFolder(folder->file, *folder->insideImage, parts.name);
  }
  return listFolder(parts.folder, parts.name, images);
}

std::string typedSearchedFolder(std::string_view pattern) {
  const std::optional<TypedPlace> folder = findTypedFolder(partsOf(pattern).folder);
  if (!folder || !folder->insideImage) return searchedFolder(pattern);
  std::error_code error;
  std::string shown =
      utf8ToCp437(std::filesystem::absolute(folder->file, error).lexically_normal().string());
  for (const std::string_view part : pathParts(*folder->insideImage)) {
    shown += '/';
    shown += part;
  }
  return shown;
}

}  // namespace zem
