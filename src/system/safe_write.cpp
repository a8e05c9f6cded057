#include "system/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "system/file_bytes.h"
#include "system/file_errors.h"
#include "system/file_lookup.h"
#include "system/file_moves.h"
#include "system/symbolic_links.h"
#include "system/temporary_file.h"
#include "text/cp437.h"
#include "text/folder_and_name.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

/// Refusals that errno has no fitting word for.
enum class Refusal { Link = 1, ChangedMeanwhile };

class RefusalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "replace"; }
  std::string message(int refusal) const override {
    return static_cast<Refusal>(refusal) == Refusal::Link
               ? "Is a symbolic link"
               : "changed by another program during the write";
  }
};

std::error_code refusal(Refusal kind) {
  static const RefusalCategory category;
  return {static_cast<int>(kind), category};
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

/// Whether the file holds exactly the bytes, read from its start. Each piece read is compared
/// where it stands, so that checking a large file never holds a second copy of it.
std::error_code readsBack(const FileLayer& files, int fd, std::span<const std::uint8_t> bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return lastError();
  std::uint8_t buffer[65536];
  std::size_t at = 0;
  while (true) {
    const ssize_t got = files.read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return lastError();
    if (got == 0) break;
    const auto size = static_cast<std::size_t>(got);
    if (size > bytes.size() - at || !std::equal(buffer, buffer + size, bytes.subspan(at).begin())) {
      return std::make_error_code(std::errc::io_error);
    }
    at += size;
  }
  if (at != bytes.size()) return std::make_error_code(std::errc::io_error);
  return {};
}

/// Gives the new file the old one's owner, group and permission bits. Only root may give a
/// file away (EPERM), an owner from outside this user namespace cannot be given (EINVAL), and
/// media without owners or permission bits (FAT) refuse both: the file is then as good as it
/// can be.
std::error_code keepOwnerAndMode(const FileLayer& files, int fd, const struct stat& old) {
  if (files.chown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM && errno != EINVAL) {
    return lastError();
  }
  static_cast<void>(::fchmod(fd, old.st_mode & 07777));
  return {};
}

/// The path a typed name means: an existing file that differs from it only in case, or else a
/// new file in the folder the typed folder means.
fs::path targetOf(std::string_view typedPath) {
  if (auto existing = findExistingFile(typedPath)) return *existing;
  const FolderAndName parts = folderAndName(typedPath);
  if (parts.folder.empty()) return cp437ToUtf8(typedPath);
  return findExistingFile(parts.folder).value_or(fs::path(cp437ToUtf8(parts.folder))) /
         cp437ToUtf8(parts.name);
}

}  // namespace

std::error_code linkRefused() {
  return refusal(Refusal::Link);
}

std::error_code changedMeanwhile() {
  return refusal(Refusal::ChangedMeanwhile);
}

bool FileVersion::operator==(const FileVersion& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

std::optional<FileVersion> versionOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileVersion{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

std::error_code replaceFile(const fs::path& requested, std::span<const std::uint8_t> bytes,
                            const FileLayer& files, LinkRule links,
                            const std::optional<FileVersion>& madeFrom) {
  if (requested.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::error_code error;
  const fs::path target = links == LinkRule::Follow ? followLinks(requested, error) : requested;
  if (error) return error;
  if (!target.has_filename()) return std::make_error_code(std::errc::is_a_directory);
  struct stat old {};
  const bool replacing = ::lstat(target.c_str(), &old) == 0;
  if (replacing) {
    // The rename would put the file in the link's place; when links are followed, only one
    // made since then can stand here.
    if (S_ISLNK(old.st_mode)) return linkRefused();
    if (S_ISDIR(old.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    // A device or a pipe would be removed by the rename, not written to.
    if (!S_ISREG(old.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    // The rename would get past a file the user may not write; the old way of writing in
    // place could not.
    if (files.mayWrite(target.c_str()) != 0) return lastError();
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // What writes there before, ended by force, left behind (an image write's whole copy, say).
  removeStaleTemporaryFiles(folder);
  TemporaryFile temporary(files, folder);
  if (temporary.fd() < 0) return temporary.error();
  if (replacing) {
    if (auto failed = keepOwnerAndMode(files, temporary.fd(), old)) return failed;
  }
  if (auto failed = writeAll(temporary.fd(), bytes, files)) return failed;
  if (files.fsync(temporary.fd()) != 0) return lastError();
  if (auto failed = readsBack(files, temporary.fd(), bytes)) return failed;
  if (!temporary.close()) return lastError();
  // Another program may have put a file in the target's place, or written to it, since the
  // bytes were made from it: that file is left as it is.
  if (madeFrom && versionOf(target) != madeFrom) return changedMeanwhile();
  if (files.rename(temporary.path().c_str(), target.c_str()) != 0) return lastError();
  temporary.renamed();
  syncFolder(folder, files);
  return {};
}

std::error_code replaceTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                                 const FileLayer& files, LinkRule links) {
  return replaceFile(targetOf(typedPath), bytes, files, links);
}

}  // namespace zem
