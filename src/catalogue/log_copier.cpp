#include "catalogue/log_copier.h"

#include <system_error>

namespace zem::sqlite {
namespace {

// The log holds the pages of at most this many commits.
constexpr std::uint64_t kCommitsAWait = 4;

}  // namespace

LogCopier::LogCopier(Database& writer, const std::filesystem::path& path)
    : writer_(writer), writerPages_(writer.number("PRAGMA wal_autocheckpoint")) {
  try {
    copier_.emplace(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    // The connection knows the file's log once it has read the file.
    copier_->number("PRAGMA schema_version");
  } catch (const SqliteError&) {
    return;
  }
  writer_.exec("PRAGMA wal_autocheckpoint = 0");
  try {
    thread_ = std::thread([this] { copy(); });
  } catch (const std::system_error&) {
    giveBack();
    return;
  }
  copying_ = true;
}

LogCopier::~LogCopier() {
  if (copying_) end();
}

void LogCopier::committed() {
  if (!copying_) return;
  // After a failed copy the writer copies again, so that the log does not grow without end.
  if (failed_) {
    end();
    return;
  }
  std::unique_lock lock(mutex_);
  const std::uint64_t asked = ++asked_;
  wake_.notify_one();
  if (asked % kCommitsAWait == 0) done_.wait(lock, [&] { return copied_ >= asked || failed_; });
}

void LogCopier::end() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  copying_ = false;
  giveBack();
}

void LogCopier::giveBack() {
  try {
    writer_.exec("PRAGMA wal_autocheckpoint = " + std::to_string(writerPages_));
  } catch (const SqliteError&) {
    // The setting ends with the connection; a writer that cannot take it fails at its next step.
  }
}

void LogCopier::copy() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return copied_ < asked_ || stop_; });
    const bool last = stop_;
    const std::uint64_t asked = asked_;
    lock.unlock();
    // A passive copy waits for no one: pages that a reader still needs stay for the next. The
    // last one also empties the log, unless a reader is still in it.
    const int mode = last ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
    const int result =
        sqlite3_wal_checkpoint_v2(copier_->handle(), nullptr, mode, nullptr, nullptr);
    if (result != SQLITE_OK && result != SQLITE_BUSY && result != SQLITE_LOCKED) failed_ = true;
    lock.lock();
    copied_ = asked;
    done_.notify_one();
    if (last || failed_) return;
  }
}

}  // namespace zem::sqlite
