#pragma once

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"

// The walk of a scan: every plain file under its roots, with what tells a rescan whether the
// file changed.
namespace zem::scan {

/// A plain file the walk met.
struct MetFile {
  std::string path;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t inode = 0;
};

/// A file's device and inode.
using FileIdentity = std::pair<dev_t, ino_t>;

struct Walk {
  std::vector<MetFile> files;
  /// Folders that could not be read, with the reason.
  std::vector<UnreadablePlace> unreadable;
};

/// Walks the root, a folder or a file, adding what it meets. Folders are walked in name
/// order; symbolic links to folders are not followed and links to files are read as the files
/// they lead to; devices, pipes and sockets are passed over, and so are the files in `skip`.
/// A folder met again (through a bind mount) is not walked twice.
void walkRoot(const std::string& root, const std::set<FileIdentity>& skip, Walk& walk);

}  // namespace zem::scan
