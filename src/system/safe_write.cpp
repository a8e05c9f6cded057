#include "system/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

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

/// Reads the file from its start, a piece at a time, handing each piece on; so that checking a
/// large file never holds a second copy of it.
std::error_code readBack(const FileLayer& files, int fd,
                         const std::function<bool(std::span<const std::uint8_t>)>& check) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return lastError();
  std::uint8_t buffer[65536];
  while (true) {
    const ssize_t got = files.read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return lastError();
    if (got == 0) return {};
    if (!check(std::span(buffer, static_cast<std::size_t>(got)))) {
      return std::make_error_code(std::errc::io_error);
    }
  }
}

/// Whether the file holds exactly the bytes, read from its start. Each piece read is compared
/// where it stands.
std::error_code readsBack(const FileLayer& files, int fd, std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  const auto failed = readBack(files, fd, [&](std::span<const std::uint8_t> piece) {
    if (piece.size() > bytes.size() - at ||
        !std::equal(piece.begin(), piece.end(), bytes.subspan(at).begin())) {
      return false;
    }
    at += piece.size();
    return true;
  });
  if (failed) return failed;
  if (at != bytes.size()) return std::make_error_code(std::errc::io_error);
  return {};
}

/// The bytes of a file made piece by piece, told by their number and a hash of them (FNV-1a),
/// which the file read back must give again.
class ByteCount {
 public:
  void add(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kPrime = 0x100000001b3;
    for (const std::uint8_t byte : bytes) hash_ = (hash_ ^ byte) * kPrime;
    size_ += bytes.size();
  }
  bool operator==(const ByteCount&) const = default;

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325;
  std::uint64_t size_ = 0;
};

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

namespace {

// Puts a new file in place of the target, as replaceFile tells: `write` writes the new file's
// bytes into the descriptor, `check` reads them back once they are synced.
std::error_code replaceWith(const fs::path& requested, const FileLayer& files, LinkRule links,
                            const std::optional<FileVersion>& madeFrom,
                            const std::function<std::error_code(int fd)>& write,
                            const std::function<std::error_code(int fd)>& check) {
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
  if (auto failed = write(temporary.fd())) return failed;
  if (files.fsync(temporary.fd()) != 0) return lastError();
  if (auto failed = check(temporary.fd())) return failed;
  if (!temporary.close()) return lastError();
  // Another program may have put a file in the target's place, or written to it, since the
  // bytes were made from it: that file is left as it is.
  if (madeFrom && versionOf(target) != madeFrom) return changedMeanwhile();
  if (files.rename(temporary.path().c_str(), target.c_str()) != 0) return lastError();
  temporary.renamed();
  syncFolder(folder, files);
  return {};
}

}  // namespace

std::error_code replaceFile(const fs::path& requested, std::span<const std::uint8_t> bytes,
                            const FileLayer& files, LinkRule links,
                            const std::optional<FileVersion>& madeFrom) {
  return replaceWith(
      requested, files, links, madeFrom, [&](int fd) { return writeAll(fd, bytes, files); },
      [&](int fd) { return readsBack(files, fd, bytes); });
}

std::error_code replaceFileMade(const fs::path& target, const ByteMaker& make,
                                const FileLayer& files) {
  ByteCount written;
  return replaceWith(
      target, files, LinkRule::Follow, std::nullopt,
      [&](int fd) {
        // The pieces are written 64 KB at a time, not each by itself.
        constexpr std::size_t kBuffer = 65536;
        std::vector<std::uint8_t> waiting;
        std::error_code failed;
        const auto writeOut = [&] {
          if (!failed) failed = writeAll(fd, waiting, files);
          waiting.clear();
        };
        const bool made = make([&](std::span<const std::uint8_t> piece) {
          written.add(piece);
          waiting.insert(waiting.end(), piece.begin(), piece.end());
          if (waiting.size() >= kBuffer) writeOut();
        });
        writeOut();
        if (failed) return failed;
        return made ? std::error_code() : std::make_error_code(std::errc::operation_canceled);
      },
      [&](int fd) {
        ByteCount read;
        const auto failed = readBack(files, fd, [&read](std::span<const std::uint8_t> piece) {
          read.add(piece);
          return true;
        });
        if (failed) return failed;
        return read == written ? std::error_code() : std::make_error_code(std::errc::io_error);
      });
}

std::error_code replaceTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                                 const FileLayer& files, LinkRule links) {
  return replaceFile(targetOf(typedPath), bytes, files, links);
}

}  // namespace zem
