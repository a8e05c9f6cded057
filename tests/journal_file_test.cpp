/*
 * Checks how the session journal is kept on disk: the lock that lets one holder at a time use a
 * folder, writing that leaves the old journal whole on failure, writing on a second thread, and
 * moving a journal out of the way. Each test works in its own scratch folder. Failures come from a
 * FileLayer whose write function is replaced, so a full disk needs no real one. The write
 * functions return an error code, so EXPECT_FALSE on a result means that it succeeded.
 */
#include "storage/journal_file.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "library/journal_format.h"
#include "support/session.h"
#include "system/file_bytes.h"
#include "system/signal_cleanup.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Bare names, so a test can compare the whole folder and notice a stray temporary file.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

Bytes bytesOf(const fs::path& path) {
  return readWholeFile(path, journal::kMostBytes).bytes;
}

// Replaces write alone; the other calls still reach the real system. The lambda spells out ssize_t
// because -1 by itself would make its return type int.
FileLayer fullDisk() {
  FileLayer full = FileLayer::system();
  full.write = [](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  return full;
}

TEST(JournalLock, OneHolderAtATimeAndFreeOnceItLetsGo) {
  ScopedWorkDir dir;
  {
    JournalLock first(dir.path());
    EXPECT_EQ(first.state(), JournalLock::State::Held);
    // Held and Busy are told apart even between two locks in one process.
    JournalLock second(dir.path());
    EXPECT_EQ(second.state(), JournalLock::State::Busy);
  }
  // This temporary lock is gone at the end of the statement, so the next check sees the file with
  // no holder. The file's presence alone therefore does not mean that the folder is locked.
  EXPECT_EQ(JournalLock(dir.path()).state(), JournalLock::State::Held)
      << "a holder that ends in any way lets go";
  EXPECT_TRUE(fs::exists(dir.path() / kJournalLockFileName)) << "and leaves the file";
}

TEST(JournalLock, TheNormalEndRemovesTheLockFile) {
  ScopedWorkDir dir;
  JournalLock lock(dir.path());
  lock.removeAndRelease();
  EXPECT_FALSE(fs::exists(dir.path() / kJournalLockFileName));
  // The first lock object still exists here, so it is the call, not the destructor, that must have
  // let go.
  EXPECT_EQ(JournalLock(dir.path()).state(), JournalLock::State::Held);
}

TEST(JournalLock, ASignalThatEndsTheProgramTakesTheLockFileWhileHeld) {
  test::ScopedWorkDir dir;
  {
    JournalLock lock(dir.path());
    ASSERT_EQ(lock.state(), JournalLock::State::Held);
    // Called directly in place of raising a signal, so the test program lives on to look at the
    // folder.
    cleanUpOnSignal();
    EXPECT_FALSE(fs::exists(dir.path() / kJournalLockFileName));
  }
  // Once let go, the file is another's to hold: a signal leaves it.
  { JournalLock lock(dir.path()); }
  cleanUpOnSignal();
  EXPECT_TRUE(fs::exists(dir.path() / kJournalLockFileName));
}

TEST(JournalLock, AFolderThatCannotBeWrittenFails) {
  ScopedWorkDir dir;
  JournalLock lock(dir.path() / "no such folder");
  EXPECT_EQ(lock.state(), JournalLock::State::Failed);
  EXPECT_EQ(lock.error(), std::errc::no_such_file_or_directory);
}

TEST(JournalFile, AFailedWriteLeavesTheOldJournalWhole) {
  ScopedWorkDir dir;
  const Bytes old(1000, 1);
  ASSERT_FALSE(writeJournal(dir.path(), old));
  // The failing write is longer than the old journal and of another byte, so a partly replaced
  // file would show in the next comparison.
  EXPECT_EQ(writeJournal(dir.path(), Bytes(2000, 2), fullDisk()), std::errc::no_space_on_device);
  EXPECT_EQ(bytesOf(dir.path() / kJournalFileName), old);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"ZEMBRAVA.SES"}) << "nothing left over";
}

// Writing goes on behind the caller's back, so a result can only be handed over by the following
// write. On the full disk the write of 40 bytes returns no error, and the write of 50 returns the
// failure of those 40.
TEST(JournalWriter, EachWriteTellsHowTheOneBeforeItEnded) {
  ScopedWorkDir dir;
  {
    JournalWriter writer(dir.path(), FileLayer::system());
    EXPECT_FALSE(writer.write(Bytes(10, 1))) << "none before";
    EXPECT_FALSE(writer.write(Bytes(20, 2)));
    // Without waiting, the file could still hold the 10 bytes, or be read while the 20 are on
    // their way.
    writer.wait();
    EXPECT_EQ(bytesOf(dir.path() / kJournalFileName), Bytes(20, 2));
    EXPECT_FALSE(writer.write(Bytes(30, 3)));
  }
  EXPECT_EQ(bytesOf(dir.path() / kJournalFileName), Bytes(30, 3)) << "the last write ends first";
  JournalWriter full(dir.path(), fullDisk());
  EXPECT_FALSE(full.write(Bytes(40, 4)));
  EXPECT_EQ(full.write(Bytes(50, 5)), std::errc::no_space_on_device);
  full.wait();
  EXPECT_EQ(bytesOf(dir.path() / kJournalFileName), Bytes(30, 3));
}

TEST(JournalWriter, TheWritingThreadTakesNoSignals) {
  ScopedWorkDir dir;
  // Static, so the lambda can reach it without a capture; atomic, as the writing thread sets it.
  // It stays at -1 if the replaced write never runs, which fails the check just as 0 would.
  static std::atomic<int> blocked{-1};
  FileLayer files = FileLayer::system();
  files.write = [](int fd, const void* data, std::size_t size) {
    sigset_t mask;
    // With a null set the call changes nothing and only reads the calling thread's mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    blocked = sigismember(&mask, SIGHUP) == 1 && sigismember(&mask, SIGTERM) == 1 &&
              sigismember(&mask, SIGINT) == 1;
    return ::write(fd, data, size);
  };
  JournalWriter writer(dir.path(), files);
  writer.write(Bytes(10, 1));
  writer.wait();
  EXPECT_EQ(blocked, 1);
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGHUP), 0) << "the main thread's signals are as they were";
}

TEST(JournalFile, SetAsideReplacesAnOlderOne) {
  ScopedWorkDir dir;
  ASSERT_FALSE(writeWholeFile(dir.path() / kSetAsideFileName, Bytes(5, 5)));
  ASSERT_FALSE(writeJournal(dir.path(), Bytes(7, 7)));
  EXPECT_FALSE(setJournalAside(dir.path()));
  EXPECT_EQ(bytesOf(dir.path() / kSetAsideFileName), Bytes(7, 7));
  EXPECT_FALSE(fs::exists(dir.path() / kJournalFileName));
}

TEST(JournalFile, AnUnreadableJournalTakesTheFirstNameNotTaken) {
  ScopedWorkDir dir;
  const std::vector<std::string> expected = {"ZEMBRAVA.SES.damaged", "ZEMBRAVA.SES.damaged.2",
                                             "ZEMBRAVA.SES.damaged.3"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Each round has its own length and byte, 10 zeros, 11 ones and 12 twos, so a file written
    // over would not pass for the right one.
    const Bytes journal(10 + i, static_cast<std::uint8_t>(i));
    ASSERT_FALSE(writeJournal(dir.path(), journal));
    EXPECT_EQ(keepUnreadableJournal(dir.path()), dir.path() / expected[i]);
    EXPECT_EQ(bytesOf(dir.path() / expected[i]), journal) << "none written over";
  }
  EXPECT_EQ(keepUnreadableJournal(dir.path()), std::nullopt) << "no journal to move";
}

}  // namespace
}  // namespace zem::test
