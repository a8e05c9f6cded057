#include "system/signal_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace zem
