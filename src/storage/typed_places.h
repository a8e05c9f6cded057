#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "images/fat_image.h"
#include "images/image_writer.h"
#include "text/expected.h"

namespace zem {

/// Where a typed path leads: an entry of the file system, or a path inside a disk image.
struct TypedPlace {
  /// The file or folder the path names, or the disk image the rest of it lies in.
  std::filesystem::path file;
  /// The path inside that image as typed (code page 437, parts joined by '/', "" for its
  /// root); nothing when the path ends on the file system.
  std::optional<std::string> insideImage;
};

/// A path that leads into a disk image: the image and the rest of the path after it.
struct ImageSplit {
  std::filesystem::path image;  ///< as the lookup gave it
  std::string_view inside;      ///< the rest of the path, after the image's slash
};

/// Finds the entry of the file system that a leading part of a path names, if any.
using PartLookup = std::optional<std::filesystem::path> (*)(std::string_view part);

/// The path split at the first of its parts (each up to a slash) that names a disk image;
/// the parts before it must name folders. Nothing when a part before the last names nothing
/// or a plain file.
std::optional<ImageSplit> splitAtDiskImage(std::string_view path, PartLookup lookup);

/// The file at a path inside an image as the image writer takes it: the folder before the
/// last slash and the name after it.
ImageTarget imageTarget(std::filesystem::path image, std::string_view inside);

/// Where a typed path (code page 437) leads. Each part is looked up as findExistingFile looks
/// it up; the first part that names a file rather than a folder must be a disk image, and the
/// rest of the path is then inside it, whether or not it is there. A path that names an image
/// and stops there names the image file. Nothing when a part leads nowhere.
std::optional<TypedPlace> findTypedPlace(std::string_view typedPath);

/// Where a typed folder leads: as findTypedPlace, with an image named by itself standing for
/// its root folder, and "" for the working folder.
std::optional<TypedPlace> findTypedFolder(std::string_view typedFolder);

/// The entry at a typed path inside an image: names are matched as the image's reader matches
/// them, the short names' own bytes first, then as UTF-8 for long names.
Expected<DirEntry, ReadFault> findInImage(const FatImage& image, std::string_view typedPath);

/// The entries of the folder at a typed path inside an image, matched as findInImage does.
Expected<ImageListing, ReadFault> listInImage(const FatImage& image, std::string_view typedFolder);

/// The name a listing shows for an entry inside an image, in code page 437: its long name
/// where it has one, else its short name.
std::string shownName(const DirEntry& entry);

}  // namespace zem
