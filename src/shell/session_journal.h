#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "storage/journal_file.h"
#include "system/safe_write.h"
#include "system/signal_cleanup.h"

namespace zem {

class Console;
struct Librarian;

/// The session journal of the working folder, ZEMBRAVA.SES: written after every change while
/// the librarian runs, so that a session that ends in any other way than the farewell can be
/// restored at the next start. The writing goes on while the user reads the screen; a write
/// that failed is told at the change after it.
class SessionJournal {
 public:
  explicit SessionJournal(FileLayer files = FileLayer::system()) : files_(std::move(files)) {}
  /// Any other end than the farewell (Ctrl-C during start-up, a failure that ends the
  /// program): the lock file goes, and so does a journal that holds nothing unsaved; one with
  /// unsaved work stays for the next start to offer. A signal that ends the program does the
  /// same; only a crash or kill -9 leaves the lock file.
  ~SessionJournal();
  SessionJournal(const SessionJournal&) = delete;
  SessionJournal& operator=(const SessionJournal&) = delete;

  /// At start-up, once the default voice file is in: takes the folder's lock and offers a
  /// journal left by a session that did not end normally; this session's journal is written
  /// from its first change on. Without the lock (another librarian keeps one here, or the folder
  /// cannot be written) the session goes on without a journal, and a status note says so.
  void start(Librarian& librarian, Console& console);

  /// After every menu selection: the command's changes become a step of the history, and the
  /// journal is written when anything it keeps has changed.
  void afterCommand(Librarian& librarian);

  /// The normal end: the journal and its lock file go.
  void end();

  /// Waits until the journal handed over last is on the disk (tests read it then).
  void waitForWrite() const;

  /// Whether this session keeps a journal.
  bool keeping() const { return lock_.has_value(); }

 private:
  bool takeOverLeftJournal(Librarian& librarian, Console& console);
  void write(Librarian& librarian);
  void stopKeeping(Librarian& librarian, std::string_view note);
  void holdsUnsaved(bool unsaved);
  void finish(bool unsavedWorkGoesToo);

  FileLayer files_;
  std::filesystem::path folder_;
  std::optional<JournalLock> lock_;
  /// Made once the lock is held; it goes before the lock, after its last write.
  std::optional<JournalWriter> writer_;
  std::uint64_t written_ = 0;  ///< the history's revision last handed to the writer
  bool failing_ = false;       ///< the last write that ended failed, and the user has been told
  bool unsaved_ = false;       ///< the journal's banks as last handed over include unsaved ones
  /// Set while the journal holds nothing unsaved: a signal that ends the program takes it.
  std::optional<RemoveOnSignal> removeOnSignal_;
};

}  // namespace zem
