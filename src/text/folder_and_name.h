#pragma once

#include <string_view>

namespace zem {

/// A typed path cut after its last slash: the folder part with its slash ("" when there is no
/// slash; "/" for a name in the root folder) and the name after it ("" when the path ends in a
/// slash). Both are views of the path.
struct FolderAndName {
  std::string_view folder;
  std::string_view name;
};

FolderAndName folderAndName(std::string_view path);

}  // namespace zem
