/*
 * Follows temporary files through real files in a scratch folder for each test that needs one:
 * which names count as the program's own, when a file may move into place and what a sweep may
 * remove. A sweep tells a file in use from a leftover by its flock lock, so the tests take or try
 * such locks themselves. Two tests step into the middle of a write through a FileLayer whose write
 * function they replace, one to look at the folder, the other to hang until a signal comes.
 */
#include "system/temporary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/voice_file_format.h"
#include "support/session.h"
#include "system/file_bytes.h"
#include "system/safe_write.h"
#include "system/signal_cleanup.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The same bytes as the text "old" that putText writes, for comparing a file that must have stayed
// as it was.
const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew(36864, 7);

void putText(const fs::path& path, const std::string& text) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement.
  std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::optional<std::string> temporaryFileIn(const fs::path& folder) {
  // The set is sorted, so with several temporary files the first by name would be returned; the
  // callers expect one at most.
  for (const std::string& name : namesIn(folder)) {
    if (isTemporaryFileName(name)) return name;
  }
  return std::nullopt;
}

Bytes fileBytes(const fs::path& path) {
  return readWholeFile(path, kLargestFileSize).bytes;
}

TEST(TemporaryFileName, OnlyTheNamesThisProgramGives) {
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {".zembrava-1234.tmp", true}, {".zembrava-4294967295.tmp", true}, {".zembrava-.tmp", false},
      {".zembrava-12a.tmp", false}, {"zembrava-1.tmp", false},          {".zembrava-1.tmp~", false},
      {".zembrava-1.TMP", false},   {".ZEMBRAVA-1.tmp", false},         {".zembrava-1", false},
      {"BANK.A1V", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTemporaryFileName(c.name), c.ours) << c.name;
}

// A temporary file is put in place only where nothing stands under the name, not even a link
// that leads nowhere; until it is in place it stays the one to remove when it goes.
TEST(TemporaryFile, MovesInPlaceOnlyWhereNothingStands) {
  test::ScopedWorkDir dir;
  putText("TAKEN", "old");
  // fs::exists follows links and would report nothing here, so a refusal needs a look at the name
  // itself.
  fs::create_symlink("nowhere", "LINK");
  {
    TemporaryFile file(FileLayer::system(), ".");
    ASSERT_GE(file.fd(), 0);
    // The write calls return an error value, so false means success.
    ASSERT_FALSE(writeWholeFile(file.path(), kNew));
    for (const char* taken : {"TAKEN", "LINK"}) {
      EXPECT_EQ(file.moveInPlace(taken), std::errc::file_exists) << taken;
      EXPECT_TRUE(fs::exists(file.path())) << taken;
    }
    EXPECT_FALSE(file.moveInPlace("NEW"));
    // The second file finds the first one's NEW in its way; its own name must vanish with its
    // scope, as the listing below shows.
    TemporaryFile refused(FileLayer::system(), ".");
    EXPECT_EQ(refused.moveInPlace("NEW"), std::errc::file_exists);
  }
  EXPECT_EQ(namesIn("."), (std::set<std::string>{"LINK", "NEW", "TAKEN"}));
  EXPECT_EQ(fileBytes("NEW"), kNew);
  EXPECT_EQ(fileBytes("TAKEN"), kOld);
  EXPECT_EQ(fs::read_symlink("LINK"), "nowhere");
}

TEST(StaleTemporaryFiles, OnlyUnheldRegularFilesOfOursAreRemoved) {
  test::ScopedWorkDir dir;
  putText(".zembrava-1.tmp", "left by a run ended by force");
  putText(".zembrava-2.tmp", "held by a run writing now");
  fs::create_directory(".zembrava-3.tmp");
  putText("target", "a link's target");
  fs::create_symlink("target", ".zembrava-4.tmp");
  // A sweep that opened this pipe with a plain blocking open for reading would hang, since no
  // writer ever comes.
  ASSERT_EQ(::mkfifo(".zembrava-5.tmp", 0600), 0);
  for (const char* other : {".zembrava-x.tmp", "zembrava-6.tmp", ".zembrava-7.tmp~", "BANK.A1V"}) {
    putText(other, "not ours");
  }
  const std::set<std::string> before = namesIn(".");
  // A lock belongs to the open file, so one held here stands for another program's.
  const int held = ::open(".zembrava-2.tmp", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  removeStaleTemporaryFiles(".");
  ::close(held);
  std::set<std::string> expected = before;
  expected.erase(".zembrava-1.tmp");
  EXPECT_EQ(namesIn("."), expected);
  std::ifstream target("target");
  // The intact text shows that the sweep did not reach through the link to its target.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "a link's target");
}

TEST(StaleTemporaryFiles, AWritesOwnTemporaryFileIsHeldAgainstASweep) {
  test::ScopedWorkDir dir;
  putText("BANK.A1V", "old");
  FileLayer files = FileLayer::system();
  const FileLayer real = FileLayer::system();
  bool swept = false;
  files.write = [&](int fd, const void* data, std::size_t size) {
    // One replacement may call write several times; the folder is looked at on the first call
    // only.
    if (!swept) {
      swept = true;
      const std::optional<std::string> temporary = temporaryFileIn(".");
      EXPECT_TRUE(temporary.has_value());
      const int other = ::open(temporary->c_str(), O_RDONLY | O_CLOEXEC);
      // LOCK_NB makes the attempt fail at once. A plain LOCK_EX would wait for the writer, which
      // is itself waiting for this function to return.
      EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
      EXPECT_EQ(errno, EWOULDBLOCK);
      ::close(other);
      removeStaleTemporaryFiles(".");
      EXPECT_TRUE(fs::exists(*temporary)) << "another run's start-up took it";
    }
    return real.write(fd, data, size);
  };
  EXPECT_FALSE(replaceTypedFile("BANK.A1V", kNew, files));
  EXPECT_TRUE(swept);
  EXPECT_EQ(fileBytes("BANK.A1V"), kNew);
  EXPECT_EQ(namesIn("."), std::set<std::string>{"BANK.A1V"});
}

// A write sweeps its target's folder first: what writes there ended by force left goes, a
// temporary file another write holds stays.
TEST(StaleTemporaryFiles, AWriteSweepsTheFolderItWritesInto) {
  test::ScopedWorkDir dir;
  fs::create_directory("disks");
  putText("disks/.zembrava-1.tmp", "left by a write ended by force");
  const TemporaryFile held(FileLayer::system(), "disks");
  ASSERT_GE(held.fd(), 0);
  EXPECT_FALSE(replaceTypedFile("disks/BANK.A1V", kNew));
  // `held` is still alive here, so its name is expected beside the target.
  EXPECT_EQ(namesIn("disks"), (std::set<std::string>{"BANK.A1V", held.path().filename().string()}));
}

// A signal that ends the program in the middle of a write removes its temporary file, as the
// terminal's handler does: the old file stays and nothing is left beside it.
TEST(StaleTemporaryFiles, ASignalDuringAWriteLeavesNoTemporaryFile) {
  test::ScopedWorkDir dir;
  putText("BANK.A1V", "old");
  // The child sends one byte through this pipe from inside the write, so the parent signals it
  // only once the temporary file exists. A sleep would leave that to chance.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    struct sigaction cleanUp {};
    cleanUp.sa_handler = [](int) {
      cleanUpOnSignal();
      // _exit runs no destructors, so only cleanUpOnSignal can have removed the file. Status 3
      // tells this path from a finished write, which gives 0, and from death by the signal.
      _exit(3);
    };
    ::sigaction(SIGTERM, &cleanUp, nullptr);
    FileLayer files = FileLayer::system();
    files.write = [&](int, const void*, std::size_t) -> ssize_t {
      const char mark = 'w';
      static_cast<void>(::write(ready[1], &mark, 1));
      while (true) ::pause();
    };
    static_cast<void>(replaceTypedFile("BANK.A1V", kNew, files));
    _exit(0);
  }
  ::close(ready[1]);
  char mark = 0;
  // With the parent's write end closed, a child that died early gives end of file, and read
  // returns 0 instead of blocking.
  ASSERT_EQ(::read(ready[0], &mark, 1), 1) << "the write never began";
  ::close(ready[0]);
  EXPECT_TRUE(temporaryFileIn(".").has_value());
  ::kill(child, SIGTERM);
  int status = 0;
  // The folder may be looked at only after the child has ended, or the handler could still be at
  // work.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(namesIn("."), std::set<std::string>{"BANK.A1V"});
  EXPECT_EQ(fileBytes("BANK.A1V"), kOld);
}

}  // namespace
}  // namespace zem
