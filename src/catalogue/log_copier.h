#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "catalogue/sqlite_db.h"

namespace zem::sqlite {

/// Copies the pages a writer commits from the write-ahead log into the database file on a
/// thread and connection of its own, so that the writer goes on writing meanwhile: a long run
/// of transactions no longer stops after each for the copy. The log and its guarantees are
/// SQLite's: a transaction is kept once committed, whether or not it was copied. While this
/// lives the writer copies nothing itself; should no thread or connection be had, or a copy
/// fail, it copies as it did before.
class LogCopier {
 public:
  LogCopier(Database& writer, const std::filesystem::path& path);
  /// Copies what is left, then leaves the copying to the writer again.
  ~LogCopier();
  LogCopier(const LogCopier&) = delete;
  LogCopier& operator=(const LogCopier&) = delete;

  /// Called by the writer after each commit: the new pages may go into the file. Every few
  /// commits it waits for the copy, so that the next transaction starts the log afresh: SQLite
  /// writes the log from its start only when all of it is in the file, and so a log copied
  /// while it is written would grow as long as the writing goes on.
  void committed();

 private:
  void copy();
  // Stops the thread once it has copied what is left, and gives the copying back to the writer.
  void end();
  void giveBack();

  Database& writer_;
  std::int64_t writerPages_;  // the writer's own threshold, given back at the end
  bool copying_ = false;
  std::atomic<bool> failed_{false};
  std::optional<Database> copier_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t asked_ = 0;   // commits the writer told of
  std::uint64_t copied_ = 0;  // of those, the ones in the file
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zem::sqlite
