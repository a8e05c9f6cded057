#pragma once

#include <string>
#include <string_view>

#include "system/folder_listing.h"

namespace zem {

/// Which disk images a listing of a folder shows.
enum class ImagesListed {
  Matching,  ///< those whose names match the pattern, like any other entry
  All,       ///< every image in the folder, whatever its name
};

/// The entries matching a typed pattern (an optional folder, then a name with * and ?, code
/// page 437 text) and the free space where they are, as listMatching gives them, with each disk
/// image shown as a folder. When the folder part leads into an image (see findTypedFolder),
/// the entries of that folder of the image (long names where they have them, matched by long or
/// short name) and the image's free space. A folder alone lists everything in it. With the
/// error when the folder cannot be read.
FolderContents listTypedPattern(std::string_view pattern,
                                ImagesListed images = ImagesListed::Matching);

/// The folder a typed pattern searches, as an absolute path in code page 437 text; inside an
/// image, the image's path followed by the folder inside it.
std::string typedSearchedFolder(std::string_view pattern);

}  // namespace zem
