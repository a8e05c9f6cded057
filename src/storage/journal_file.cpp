#include "storage/journal_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "system/file_errors.h"
#include "system/file_moves.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

constexpr int kLockAttempts = 10;
constexpr int kMostUnreadableNames = 100;

bool sameFile(int fd, const fs::path& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Runs the job on a new thread that blocks every signal, so that a hangup or a kill is always
// taken by the main thread, which gives the terminal back. Where no thread can be had, the job
// runs here and now.
std::future<std::error_code> startWithoutSignals(std::function<std::error_code()> job) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::future<std::error_code> started;
  try {
    // A copy, cheap as the bytes are shared: the job stays whole for the fallback.
    started = std::async(std::launch::async, job);
  } catch (const std::system_error&) {
    std::promise<std::error_code> done;
    done.set_value(job());
    started = done.get_future();
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

}  // namespace

JournalLock::JournalLock(const fs::path& folder) : path_(folder / kJournalLockFileName) {
  // A librarian at its end removes the lock file while holding it; one that opened the file
  // just before would then lock a file that no longer has the name, so the name is checked
  // after the lock is taken.
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    fd_ = FileDescriptor(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd_) {
      error_ = lastError();
      return;
    }
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
      error_ = lastError();
      state_ = errno == EWOULDBLOCK ? State::Busy : State::Failed;
      fd_.reset();
      return;
    }
    if (sameFile(fd_.get(), path_)) {
      state_ = State::Held;
      removeOnSignal_.emplace(path_);
      return;
    }
    fd_.reset();
  }
  error_ = std::make_error_code(std::errc::device_or_resource_busy);
}

// The lock file is no longer this lock's to remove once it is let go: another librarian may
// hold it by then.
JournalLock::~JournalLock() {
  removeOnSignal_.reset();
  fd_.reset();
}

void JournalLock::removeAndRelease() {
  if (!fd_) return;
  ::unlink(path_.c_str());
  removeOnSignal_.reset();
  fd_.reset();
  state_ = State::Failed;
}

std::error_code writeJournal(const fs::path& folder, std::span<const std::uint8_t> bytes,
                             const FileLayer& files) {
  // The journal is ours: a link standing in its place is refused, never followed.
  return replaceFile(folder / kJournalFileName, bytes, files, LinkRule::Refuse);
}

JournalWriter::JournalWriter(fs::path folder, FileLayer files)
    : folder_(std::move(folder)), files_(std::move(files)) {}

JournalWriter::~JournalWriter() {
  wait();
}

std::error_code JournalWriter::write(std::vector<std::uint8_t> bytes) {
  const std::error_code before = pending_.valid() ? pending_.get() : std::error_code{};
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  pending_ = startWithoutSignals([this, shared] { return writeJournal(folder_, *shared, files_); });
  return before;
}

void JournalWriter::wait() const {
  if (pending_.valid()) pending_.wait();
}

std::error_code setJournalAside(const fs::path& folder) {
  std::error_code error;
  fs::rename(folder / kJournalFileName, folder / kSetAsideFileName, error);
  return error;
}

std::optional<fs::path> keepUnreadableJournal(const fs::path& folder) {
  const fs::path journal = folder / kJournalFileName;
  for (int number = 1; number <= kMostUnreadableNames; ++number) {
    std::string name(kUnreadableFileName);
    if (number > 1) name += "." + std::to_string(number);
    const std::error_code error = moveWithoutReplacing(journal, folder / name);
    if (!error) return folder / name;
    if (error != std::errc::file_exists) return std::nullopt;
  }
  return std::nullopt;
}

void removeJournal(const fs::path& folder) {
  std::error_code ignored;
  fs::remove(folder / kJournalFileName, ignored);
}

}  // namespace zem
