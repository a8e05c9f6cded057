/*
 * Lists the entries of one folder that match a typed pattern. Both listMatching and searchedFolder
 * split the pattern through searchPlace, so the folder shown is the one that was read. Patterns
 * and names are compared and sorted as code page 437, while paths keep the file system's own
 * spelling.
 */
#include "system/folder_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "system/file_lookup.h"
#include "text/cp437.h"
#include "text/folder_and_name.h"
#include "text/text_forms.h"
#include "text/wildcard.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

/// Where a typed pattern searches, and for which names.
struct SearchPlace {
  fs::path folder;
  std::string namePattern;  ///< code page 437, as typed
};

SearchPlace searchPlace(std::string_view pattern) {
  const auto [folder, name] = folderAndName(pattern);
  if (folder.empty()) return {".", std::string(pattern)};
  // The slash stays with the folder, so that "/x*" searches the root folder; a folder alone
  // lists everything in it.
  return {findExistingFile(folder).value_or(fs::path(cp437ToUtf8(folder))),
          std::string(name.empty() ? "*" : name)};
}

}  // namespace

FolderContents listMatching(std::string_view pattern) {
  const SearchPlace place = searchPlace(pattern);
  std::error_code error;
  // A folder the lookup did not find keeps its typed spelling and fails here, which gives the
  // caller the error.
  fs::directory_iterator entry(place.folder, error);
  if (error) return {{}, std::nullopt, error};
  FolderContents contents;
  for (; entry != fs::directory_iterator(); entry.increment(error)) {
    if (error) return {{}, std::nullopt, error};
    std::string name = utf8ToCp437(entry->path().filename().string());
    if (!wildcardMatch(place.namePattern, name)) continue;
    contents.entries.push_back({std::move(name), entry->is_directory(error), entry->path()});
  }
  sortEntries(contents.entries);
  // Failing to learn the free space leaves freeBytes empty but keeps the entries.
  const fs::space_info space = fs::space(place.folder, error);
  if (!error) contents.freeBytes = space.available;
  return contents;
}

void sortEntries(std::vector<FolderEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return caseBlindBefore(a.name, b.name);
  });
}

std::string searchedFolder(std::string_view pattern) {
  std::error_code error;
  fs::path folder = fs::absolute(searchPlace(pattern).folder, error).lexically_normal();
  // In /home/a, "*.txt" searches ".", which normalises to "/home/a/"; the parent path drops that
  // last slash. "/" has no relative part and stays.
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  return utf8ToCp437(folder.string());
}

}  // namespace zem
