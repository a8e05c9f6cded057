/*
 * Turns a typed pattern into a directory listing on the screen. The folder is read in full before
 * anything is drawn, so a failure leaves the screen untouched for the caller's own message.
 */
#include "commands/file_listing.h"

#include <vector>

#include "console/directory_listing.h"
#include "storage/typed_listing.h"

namespace zem {
namespace {

constexpr std::size_t kHeadingWidth = 80;

}  // namespace

std::string directoryHeading(std::string_view pattern) {
  // " Directory of " takes 14 columns, which leaves 66 for the folder; a longer one loses its end.
  return (" Directory of " + typedSearchedFolder(pattern)).substr(0, kHeadingWidth);
}

std::error_code showDirectoryListing(Console& console, std::string_view pattern, int firstRow,
                                     int lastRow, ImagesListed images) {
  const FolderContents contents = listTypedPattern(pattern, images);
  // Tested before emptiness, so that a read failure keeps its own reason.
  if (contents.error) return contents.error;
  // No file of that name is there, as the system says of a single missing file.
  if (contents.entries.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::vector<std::string> names;
  for (const FolderEntry& entry : contents.entries) {
    names.push_back(entry.folder ? "[" + entry.name + "]" : entry.name);
  }
  showNameColumns(console, names, contents.freeBytes, firstRow, lastRow);
  return {};
}

}  // namespace zem
