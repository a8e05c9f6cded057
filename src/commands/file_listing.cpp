#include "commands/file_listing.h"

#include <optional>
#include <vector>

#include "console/directory_listing.h"
#include "storage/typed_listing.h"

namespace zem {
namespace {

constexpr std::size_t kHeadingWidth = 80;

}  // namespace

std::string directoryHeading(std::string_view pattern) {
  return (" Directory of " + typedSearchedFolder(pattern)).substr(0, kHeadingWidth);
}

bool showDirectoryListing(Console& console, std::string_view pattern, int firstRow, int lastRow,
                          ImagesListed images) {
  const std::optional<FolderContents> contents = listTypedPattern(pattern, images);
  if (!contents || contents->entries.empty()) return false;
  std::vector<std::string> names;
  for (const FolderEntry& entry : contents->entries) {
    names.push_back(entry.folder ? "[" + entry.name + "]" : entry.name);
  }
  showNameColumns(console, names, contents->freeBytes, firstRow, lastRow);
  return true;
}

}  // namespace zem
