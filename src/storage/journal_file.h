#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "system/file_descriptor.h"
#include "system/safe_write.h"
#include "system/signal_cleanup.h"

namespace zem {

/// The session journal in the working folder, and the names it is moved to.
inline constexpr std::string_view kJournalFileName = "ZEMBRAVA.SES";
/// A journal the user chose not to restore.
inline constexpr std::string_view kSetAsideFileName = "ZEMBRAVA.SE0";
/// A journal that could not be read; a number follows when that name is taken.
inline constexpr std::string_view kUnreadableFileName = "ZEMBRAVA.SES.damaged";
/// The lock of the folder's journal: a file of its own, since every write of the journal puts
/// a new file in its place.
inline constexpr std::string_view kJournalLockFileName = "ZEMBRAVA.LCK";

/// While it lives, no other librarian keeps a journal in the folder (flock on the lock file).
/// While it is held, a signal that ends the program removes the lock file.
class JournalLock {
 public:
  enum class State {
    Held,
    Busy,    ///< another librarian holds it
    Failed,  ///< the lock file cannot be made or locked (see error)
  };

  /// Takes the folder's lock if it is free; never waits.
  explicit JournalLock(const std::filesystem::path& folder);
  /// Lets go; the lock file stays.
  ~JournalLock();
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;

  State state() const { return state_; }
  std::error_code error() const { return error_; }
  /// The normal end: the lock file goes while it is still held, then the lock.
  void removeAndRelease();

 private:
  std::filesystem::path path_;
  FileDescriptor fd_;
  State state_ = State::Failed;
  std::error_code error_;
  std::optional<RemoveOnSignal> removeOnSignal_;
};

/// Puts the bytes in place of the folder's journal so that a crash at any moment leaves the old
/// journal or the new one whole. The error; none on success.
std::error_code writeJournal(const std::filesystem::path& folder,
                             std::span<const std::uint8_t> bytes,
                             const FileLayer& files = FileLayer::system());

/// Writes the folder's journal on a thread of its own, one write at a time, so that a command
/// never waits for the disk: a write starts once the one before it has ended. The thread takes
/// no signals; the main thread's handler removes a temporary file left half written.
class JournalWriter {
 public:
  JournalWriter(std::filesystem::path folder, FileLayer files);
  /// Waits for the write at hand.
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  /// Waits for the write before, then starts writing these bytes; the error of the write
  /// before, none when it worked or there was none.
  std::error_code write(std::vector<std::uint8_t> bytes);
  /// Waits until the write at hand has ended; its error is left for the next write to give.
  void wait() const;

 private:
  std::filesystem::path folder_;
  FileLayer files_;
  std::future<std::error_code> pending_;
};

/// Moves the folder's journal to ZEMBRAVA.SE0, in place of an older one.
std::error_code setJournalAside(const std::filesystem::path& folder);

/// Moves a journal that cannot be read out of the way, to a name no file has yet; where it is
/// now, or nothing when it could not be moved.
std::optional<std::filesystem::path> keepUnreadableJournal(const std::filesystem::path& folder);

/// Removes the folder's journal.
void removeJournal(const std::filesystem::path& folder);

}  // namespace zem
