#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "storage/typed_listing.h"

namespace zem {

class Console;

/// The heading row of a listing: "Directory of" and the folder the pattern searches.
std::string directoryHeading(std::string_view pattern);

/// Shows, from column 1 of firstRow in the current colours, the entries whose names match a
/// typed pattern (an optional folder, then a name with * and ?), folders and disk images in
/// brackets, then the free space of the disk (or of the image the pattern leads into). Nothing
/// is shown when nothing matches or the folder cannot be read, and the error says which; none
/// when the listing was shown.
std::error_code showDirectoryListing(Console& console, std::string_view pattern, int firstRow,
                                     int lastRow, ImagesListed images = ImagesListed::Matching);

}  // namespace zem
