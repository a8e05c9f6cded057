/*
 * Cuts a path after its last slash; without one, the whole path is the name.
 */
#include "text/folder_and_name.h"

namespace zem {

FolderAndName folderAndName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  return {path.substr(0, nameStart), path.substr(nameStart)};
}

}  // namespace zem
