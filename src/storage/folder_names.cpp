#include "storage/folder_names.h"

#include <string>

#include "storage/typed_listing.h"

namespace zem {

std::vector<NameCandidate> FolderNames::entries(std::string_view typedFolder) const {
  std::vector<NameCandidate> names;
  for (FolderEntry& entry : listTypedPattern(std::string(typedFolder) + "*").entries) {
    names.push_back({std::move(entry.name), entry.folder});
  }
  return names;
}

Completion completeFileName(std::string_view typed) {
  return completeName(typed, FolderNames{});
}

}  // namespace zem
