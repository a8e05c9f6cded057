#include "system/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <string>

#include "system/file_lookup.h"
#include "system/signal_cleanup.h"
#include "text/cp437.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

std::error_code lastError() {
  return {errno, std::generic_category()};
}

/// The new file that takes the target's place: removed again unless it was renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(const FileLayer& files, const fs::path& folder) {
    constexpr int kAttempts = 100;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      path_ = folder / (".zembrava-" + std::to_string(random()) + ".tmp");
      fd_ = files.open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        // A hangup or a kill while the file is being written must not leave it behind.
        removeOnSignal_.emplace(path_);
        return;
      }
      error_ = lastError();
      if (error_ != std::errc::file_exists) break;
    }
    path_.clear();
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  /// Why the file could not be made; none when it was.
  std::error_code error() const { return error_; }
  const fs::path& path() const { return path_; }
  /// Closes now, so that an error of the close itself is seen.
  bool close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }
  /// The file now stands under the target's name.
  void renamed() {
    removeOnSignal_.reset();
    path_.clear();
  }

 private:
  fs::path path_;
  std::optional<RemoveOnSignal> removeOnSignal_;
  int fd_ = -1;
  std::error_code error_;
};

std::error_code writeAll(const FileLayer& files, int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = files.write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? lastError() : std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return {};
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
    if (size > bytes.size() - at || !std::equal(buffer, buffer + size, bytes.begin() + at)) {
      return std::make_error_code(std::errc::io_error);
    }
    at += size;
  }
  if (at != bytes.size()) return std::make_error_code(std::errc::io_error);
  return {};
}

/// Makes the rename itself durable. The file is in place by now, and some file systems refuse
/// to sync a folder, so a failure here changes nothing about the outcome.
void syncFolder(const FileLayer& files, const fs::path& folder) {
  const int fd = files.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  files.fsync(fd);
  ::close(fd);
}

/// The path a typed name means: an existing file that differs from it only in case, or else a
/// new file in the folder the typed folder means.
fs::path targetOf(std::string_view typedPath) {
  if (auto existing = findExistingFile(typedPath)) return *existing;
  const std::size_t slash = typedPath.rfind('/');
  if (slash == std::string_view::npos) return cp437ToUtf8(typedPath);
  const std::string_view folder = typedPath.substr(0, slash + 1);
  return findExistingFile(folder).value_or(fs::path(cp437ToUtf8(folder))) /
         cp437ToUtf8(typedPath.substr(slash + 1));
}

}  // namespace

FileLayer FileLayer::system() {
  return {
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      [](int fd, void* data, std::size_t size) { return ::read(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](const char* from, const char* to) { return ::rename(from, to); },
      [](const char* path) { return ::access(path, W_OK); },
  };
}

std::error_code replaceFile(const fs::path& requested, std::span<const std::uint8_t> bytes,
                            const FileLayer& files) {
  if (requested.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (!requested.has_filename()) return std::make_error_code(std::errc::is_a_directory);
  fs::path target = requested;
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    fs::path linked = fs::canonical(target, error);
    if (!error) target = linked;
  }
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing) {
    if (S_ISDIR(old.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    // A device or a pipe would be removed by the rename, not written to.
    if (!S_ISREG(old.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    // The rename would get past a file the user may not write; the old way of writing in
    // place could not.
    if (files.mayWrite(target.c_str()) != 0) return lastError();
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TemporaryFile temporary(files, folder);
  if (temporary.fd() < 0) return temporary.error();
  // Media without permission bits (FAT) refuse this; the file is then as good as it can be.
  if (replacing) static_cast<void>(::fchmod(temporary.fd(), old.st_mode & 07777));
  if (auto failed = writeAll(files, temporary.fd(), bytes)) return failed;
  if (files.fsync(temporary.fd()) != 0) return lastError();
  if (auto failed = readsBack(files, temporary.fd(), bytes)) return failed;
  if (!temporary.close()) return lastError();
  if (files.rename(temporary.path().c_str(), target.c_str()) != 0) return lastError();
  temporary.renamed();
  syncFolder(files, folder);
  return {};
}

std::error_code replaceTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                                 const FileLayer& files) {
  return replaceFile(targetOf(typedPath), bytes, files);
}

}  // namespace zem
