#include "system/temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "system/file_errors.h"
#include "system/file_moves.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = ".zembrava-";
constexpr std::string_view kSuffix = ".tmp";

std::string temporaryFileName(unsigned number) {
  return std::string(kPrefix) + std::to_string(number) + std::string(kSuffix);
}

/// Whether the descriptor is still the file the path names (a sweep may have removed it).
bool namesFile(int fd, const fs::path& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void removeUnlessHeld(const fs::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return;
  // A file that cannot be locked, for whatever reason, is left alone.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && namesFile(fd.get(), path)) {
    ::unlink(path.c_str());
  }
}

}  // namespace

bool isTemporaryFileName(std::string_view name) {
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view number =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TemporaryFile::TemporaryFile(const FileLayer& files, const fs::path& folder) {
  constexpr int kAttempts = 100;
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    path_ = folder / temporaryFileName(random());
    fd_ = FileDescriptor(files.open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd_) {
      error_ = lastError();
      if (error_ != std::errc::file_exists) break;
      continue;
    }
    removeOnSignal_.emplace(path_);
    if (lockAgainstSweeps()) return;
    // Taken by a sweep: the name is no longer this file's to remove.
    if (!error_) removeOnSignal_.reset();
    closeAll();
    if (error_) break;
  }
  path_.clear();
}

// Another run's sweep can take the file between its making and its lock; then another is made.
bool TemporaryFile::lockAgainstSweeps() {
  lock_ = FileDescriptor(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (!lock_) {
    error_ = lastError();
    return false;
  }
  while (::flock(lock_.get(), LOCK_EX) != 0) {
    // Where files cannot be locked, no sweep can lock this one either, and so none removes it.
    if (errno != EINTR) return true;
  }
  return namesFile(lock_.get(), path_);
}

// While the file is registered for removal on a signal, its name is this file's to remove. It
// goes before its lock, so that no sweep finds it unlocked.
void TemporaryFile::closeAll() {
  fd_.reset();
  if (removeOnSignal_) ::unlink(path_.c_str());
  removeOnSignal_.reset();
  lock_.reset();
}

TemporaryFile::~TemporaryFile() {
  closeAll();
}

bool TemporaryFile::close() {
  return fd_.close() == 0;
}

void TemporaryFile::renamed() {
  removeOnSignal_.reset();
}

std::error_code TemporaryFile::moveInPlace(const fs::path& target) {
  if (::fsync(fd_.get()) != 0) return lastError();
  if (const std::error_code error = moveWithoutReplacing(path_, target)) return error;
  renamed();
  syncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
  return {};
}

void removeStaleTemporaryFiles(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!isTemporaryFileName(it->path().filename().string())) continue;
    std::error_code ignored;
    if (fs::is_regular_file(it->symlink_status(ignored))) removeUnlessHeld(it->path());
  }
}

}  // namespace zem
