#include "system/signal_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/session.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

TEST(SignalCleanup, RemovesOnlyTheFilesRegisteredNow) {
  test::ScopedWorkDir dir;
  const std::vector<fs::path> files = {dir.path() / "kept", dir.path() / "gone",
                                       dir.path() / "released"};
  for (const fs::path& file : files) std::ofstream(file) << "x";
  { RemoveOnSignal released(files[2]); }
  RemoveOnSignal gone(files[1]);
  cleanUpOnSignal();
  EXPECT_TRUE(fs::exists(files[0]));
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(files[2])) << "its guard had ended";
}

// The journal's writer thread registers its temporary files; the main thread's handler removes
// them, at moments nothing orders against the writer's. The handler runs here over and over
// while the other thread registers paths (ThreadSanitizer reports a path read before its
// publication), and once more after the file's registration: then the file must go.
TEST(SignalCleanup, RemovesWhatAnotherThreadRegistered) {
  test::ScopedWorkDir dir;
  const fs::path file = dir.path() / "written by another thread";
  std::ofstream(file) << "x";
  std::atomic<bool> registered{false};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 1000; ++i) const RemoveOnSignal churn(dir.path() / "never made");
    const RemoveOnSignal guard(file);
    registered = true;
    while (!done) std::this_thread::yield();
  });
  bool last = false;
  while (!last) {
    last = registered;
    cleanUpOnSignal();
  }
  done = true;
  writer.join();
  EXPECT_FALSE(fs::exists(file));
}

TEST(SignalCleanup, EndsTheRegisteredProcessGroup) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);
    pause();
    _exit(0);
  }
  setpgid(child, child);
  {
    EndGroupOnSignal guard(child);
    cleanUpOnSignal();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// zemtool's ends: each signal removes what is registered and ends the program as itself; one
// the parent ignored stays ignored.
TEST(SignalCleanup, EndingSignalsCleanUpAndEndAsThemselves) {
  test::ScopedWorkDir dir;
  const struct {
    int signal;
    bool ignoredBefore;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "signal " << c.signal << (c.ignoredBefore ? " ignored" : ""));
    const fs::path file = dir.path() / "temporary";
    std::ofstream(file) << "x";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.ignoredBefore) ::signal(c.signal, SIG_IGN);
      cleanUpOnEndingSignals();
      const RemoveOnSignal guard(file);
      ::raise(c.signal);
      _exit(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.ignoredBefore) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
      EXPECT_TRUE(fs::exists(file));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal);
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

}  // namespace
}  // namespace zem
