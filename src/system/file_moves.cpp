/*
 * Renames, swaps and syncs at the level of directory entries, without copying file contents.
 * Moving and swapping both try renameat2 first; moving then falls back to weaker means, while
 * swapping has no fallback and reports that it is unsupported.
 */
#include "system/file_moves.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_descriptor.h"
#include "system/file_errors.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// The errors of a file system without the call or its flag.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

std::error_code moveWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (!unsupported(errno)) return lastError();
  // link() fails with EEXIST when the new name is taken, so this way cannot replace a file either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) return {};
    // Not moved, then: the file stays under its old name alone.
    const std::error_code error = lastError();
    static_cast<void>(::unlink(to.c_str()));
    return error;
  }
  if (errno == EEXIST) return lastError();
  std::error_code error;
  // symlink_status does not follow links, so a dangling link under the new name also counts as
  // taken.
  if (fs::exists(fs::symlink_status(to, error))) {
    return std::make_error_code(std::errc::file_exists);
  }
  fs::rename(from, to, error);
  return error;
}

std::error_code exchangeFiles(const fs::path& a, const fs::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (unsupported(errno)) return std::make_error_code(std::errc::operation_not_supported);
  return lastError();
}

void syncFolder(const fs::path& folder, const FileLayer& files) {
  const FileDescriptor fd(files.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (fd) static_cast<void>(files.fsync(fd.get()));
}

}  // namespace zem
