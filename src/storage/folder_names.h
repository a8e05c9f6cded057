#pragma once

#include <string_view>
#include <vector>

#include "text/name_completion.h"

namespace zem {

/// The file system's folders as a source of names to complete: a typed folder is found without
/// regard to case, as the listing finds it; a disk image completes as a folder, and a path into
/// one completes with the names inside it.
class FolderNames final : public NameSource {
 public:
  std::vector<NameCandidate> entries(std::string_view typedFolder) const override;
};

/// Completes a typed file name or path against the file system's folders and disk images.
Completion completeFileName(std::string_view typed);

}  // namespace zem
