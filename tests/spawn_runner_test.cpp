/*
 * Runs real programs through SpawnRunner and checks the result it gives: the kind of failure, the
 * exit status or signal, and what was kept of both output streams. Most programs are short shell
 * scripts built by script. The tests of runs that do not end by themselves share kNeverEnds, which
 * writes the pids of a shell and its background child to a file in the work folder, so that the
 * tests can look for both processes afterwards. Process states come from /proc, which ties these
 * tests to Linux.
 */
#include "system/spawn_runner.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/session.h"
#include "system/signal_cleanup.h"

namespace zem {
namespace {

using Steady = std::chrono::steady_clock;

// A stand-in program: a script for /bin/sh.
ProgramRequest script(const std::string& text, std::string input = {}) {
  ProgramRequest request;
  request.program = "/bin/sh";
  request.arguments = {"-c", text};
  request.input = std::move(input);
  return request;
}

// Alive, not just a zombie waiting for whoever inherited it to reap it.
bool running(pid_t pid) {
  // A pid that no longer exists has no stat file; the line then stays empty and the process counts
  // as ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name stands in brackets and may itself hold blanks or brackets, so the last ')' is
  // the one to find. In "42 (sleep) S 1" the state letter is two characters after it.
  const std::size_t name = line.rfind(')');
  return name != std::string::npos && line.size() > name + 2 && line[name + 2] != 'Z';
}

// The pids a stand-in wrote to the file, one a line.
std::vector<pid_t> pidsIn(const std::filesystem::path& file) {
  std::vector<pid_t> pids;
  // A missing file gives an empty list, which bothStarted relies on while the script has not
  // written anything yet.
  std::ifstream in(file);
  for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
  return pids;
}

// A killed process is gone a moment after the signal, not at once.
void expectAllEnded(const std::vector<pid_t>& pids) {
  // One deadline covers the whole list; a pid reached after it is still checked once.
  const auto deadline = Steady::now() + std::chrono::seconds(5);
  for (pid_t pid : pids) {
    while (running(pid) && Steady::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(running(pid)) << "process " << pid << " was left running";
  }
}

// The scripts write pids under a relative name, so the tests need dir to be the current folder
// while runner works.
class SpawnRunnerTest : public ::testing::Test {
 protected:
  test::ScopedWorkDir dir;
  SpawnRunner runner;
};

TEST_F(SpawnRunnerTest, ProgramThatEndsWell) {
  // cat ends only at the end of its input, so the runner must close the pipe after the last byte
  // for this run to finish.
  const ProgramResult result = runner.run(script("cat; echo said >&2", "page\r\n\f\r\n"));
  EXPECT_EQ(result.failure, RunFailure::None);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(result.signal);
  EXPECT_EQ(result.output, "page\r\n\f\r\n");
  EXPECT_EQ(result.errors, "said\n");
  EXPECT_TRUE(result.succeeded());
}

TEST_F(SpawnRunnerTest, ProgramEndsBadly) {
  const struct {
    const char* text;
    std::optional<int> exitStatus;
    std::optional<int> signal;
  } cases[] = {
      {"exit 3", 3, std::nullopt},
      {"kill -9 $$", std::nullopt, SIGKILL},
  };
  // A bad ending is not a failure of the run: failure stays None, and either the exit status or
  // the signal is set, with the other empty.
  for (const auto& c : cases) {
    const ProgramResult result = runner.run(script(c.text));
    EXPECT_EQ(result.failure, RunFailure::None) << c.text;
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.text;
    EXPECT_EQ(result.signal, c.signal) << c.text;
    EXPECT_FALSE(result.succeeded()) << c.text;
  }
}

// Arguments are never seen by a shell: blanks, quotes, patterns and separators stay as given.
TEST_F(SpawnRunnerTest, ArgumentsReachTheProgramAsTheyAre) {
  ProgramRequest request;
  request.program = "printf";
  // printf uses its format again for each argument, so a bar follows every one of them; the empty
  // last argument shows as the second of the two closing bars.
  request.arguments = {"%s|", "a b", "$HOME", "*", ";echo x", "'q'", ""};
  const ProgramResult result = runner.run(request);
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.output, "a b|$HOME|*|;echo x|'q'||");
}

TEST_F(SpawnRunnerTest, ProgramsThatCannotRun) {
  std::ofstream("not-runnable") << "#!/bin/sh\n";
  // With no execute bit at all the kernel refuses to run the file even for root, so EACCES does
  // not depend on the user.
  std::filesystem::permissions("not-runnable", std::filesystem::perms::owner_read);
  const std::string notRunnable = (dir.path() / "not-runnable").string();
  const struct {
    std::string program;
    RunFailure failure;
    int error;
  } cases[] = {
      {"zembrava-no-such-program", RunFailure::NotFound, ENOENT},
      {"/nowhere/lp", RunFailure::NotFound, ENOENT},
      {notRunnable, RunFailure::CouldNotStart, EACCES},
  };
  for (const auto& c : cases) {
    ProgramRequest request;
    request.program = c.program;
    // The input can never be delivered here, yet the result must name the failed start and not the
    // untaken input.
    request.input = "page";
    const ProgramResult result = runner.run(request);
    EXPECT_EQ(result.failure, c.failure) << c.program;
    EXPECT_EQ(result.error, c.error) << c.program;
    EXPECT_FALSE(result.exitStatus) << c.program;
  }
}

TEST_F(SpawnRunnerTest, EnvironmentInheritedWithChangesOrGivenWhole) {
  setenv("ZEM_INHERITED", "kept", 1);
  ProgramRequest changed;
  changed.program = "env";
  // The new PATH is meant for the program; env itself must still be found by the runner.
  changed.environment = {"ZEM_ADDED=yes", "PATH=/zem/changed"};
  const std::string inherited = runner.run(changed).output;
  unsetenv("ZEM_INHERITED");
  EXPECT_NE(inherited.find("\nZEM_ADDED=yes\n"), std::string::npos) << inherited;
  EXPECT_NE(inherited.find("ZEM_INHERITED=kept\n"), std::string::npos) << inherited;
  std::istringstream lines(inherited);
  std::vector<std::string> paths;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("PATH=")) paths.push_back(line);
  }
  // Exactly one PATH may arrive: the changed value replaces the inherited one instead of standing
  // beside it.
  EXPECT_EQ(paths, std::vector<std::string>{"PATH=/zem/changed"});

  ProgramRequest whole;
  whole.program = "env";
  whole.inheritEnvironment = false;
  whole.environment = {"ONLY=1"};
  EXPECT_EQ(runner.run(whole).output, "ONLY=1\n");
}

TEST_F(SpawnRunnerTest, ProgramRunsInAProcessGroupOfItsOwn) {
  // Field 5 of stat is the process group. It equals the shell's own pid when the shell leads its
  // group, so the same number is printed twice.
  const ProgramResult result = runner.run(script("echo $$; cut -d' ' -f5 /proc/$$/stat"));
  const std::string pid = result.output.substr(0, result.output.find('\n') + 1);
  EXPECT_EQ(result.output, pid + pid);
  EXPECT_NE(std::stoi(pid), getpgrp());
}

// The program and what it started in the background: both must go.
constexpr const char* kNeverEnds = "sleep 1000 & echo $! >pids; echo $$ >>pids; wait";

TEST_F(SpawnRunnerTest, ProgramThatNeverEndsTimesOutWithItsChildren) {
  ProgramRequest request = script(kNeverEnds);
  request.timeoutSeconds = 0.3;
  const auto start = Steady::now();
  const ProgramResult result = runner.run(request);
  EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(result.failure, RunFailure::TimedOut);
  EXPECT_EQ(result.signal, SIGTERM);
  // Checked first because expectAllEnded would pass on an empty list without looking at any
  // process.
  ASSERT_EQ(pidsIn("pids").size(), 2u);
  expectAllEnded(pidsIn("pids"));
}

TEST_F(SpawnRunnerTest, ProgramThatIgnoresSigtermIsKilled) {
  // A signal ignored by the shell stays ignored in the programs it starts, so the background sleep
  // does not end on SIGTERM either.
  ProgramRequest request = script(std::string("trap '' TERM; ") + kNeverEnds);
  request.timeoutSeconds = 0.2;
  const ProgramResult result = runner.run(request);
  EXPECT_EQ(result.failure, RunFailure::TimedOut);
  EXPECT_EQ(result.signal, SIGKILL);
  ASSERT_EQ(pidsIn("pids").size(), 2u);
  expectAllEnded(pidsIn("pids"));
}

// Both of kNeverEnds' processes are there to be ended.
bool bothStarted() {
  return pidsIn("pids").size() == 2;
}

TEST_F(SpawnRunnerTest, KeepWaitingIsAskedUntilItSaysStop) {
  ProgramRequest request = script(kNeverEnds);
  request.timeoutSeconds = 10;  // should keepWaiting never get its say
  int asked = 0;
  // Stops at the third call at the earliest, and not before both pids are written, so the cancel
  // cannot come ahead of the child process.
  request.keepWaiting = [&asked] { return ++asked < 3 || !bothStarted(); };
  const ProgramResult result = runner.run(request);
  EXPECT_GE(asked, 3);
  EXPECT_EQ(result.failure, RunFailure::Cancelled);
  EXPECT_EQ(result.signal, SIGTERM);
  expectAllEnded(pidsIn("pids"));
}

// What the signal handler does when a signal ends us while the program runs.
TEST_F(SpawnRunnerTest, SignalThatEndsUsEndsTheProgram) {
  ProgramRequest request = script(kNeverEnds);
  request.timeoutSeconds = 10;
  request.keepWaiting = [] {
    // Called as a plain function, so it returns here and the runner goes on waiting. The answer
    // stays true so that the run ends through the death of the program; a false would give
    // Cancelled instead of None.
    if (bothStarted()) cleanUpOnSignal();
    return true;
  };
  const ProgramResult result = runner.run(request);
  EXPECT_EQ(result.failure, RunFailure::None);
  EXPECT_EQ(result.signal, SIGKILL);
  expectAllEnded(pidsIn("pids"));
}

// Input left unread is a failure, however little of it there is, and never a hang: a program
// that does not read may fill the pipe.
TEST_F(SpawnRunnerTest, ProgramThatDoesNotReadAllItsInput) {
  const std::string small = "page\r\n";
  // One mebibyte is more than the 64 KiB a Linux pipe holds by default, so writing it cannot
  // finish unless the program reads.
  const std::string large(1 << 20, 'p');
  const struct {
    const char* text;
    const std::string& input;
    RunFailure failure;
  } cases[] = {
      {"exit 0", small, RunFailure::InputNotTaken},
      {"sleep 0.1", large, RunFailure::InputNotTaken},
      {"exec 0<&-; sleep 0.1", large, RunFailure::InputNotTaken},
      {"head -c 10 >/dev/null", large, RunFailure::InputNotTaken},
      {"cat >/dev/null", large, RunFailure::None},
      {"exit 0", "", RunFailure::None},
  };
  // All scripts exit with 0, so only the input tells the cases apart. Closing standard input,
  // leaving it open unread and taking 10 of 1048576 bytes all count as not taken; with no input
  // there is nothing to leave.
  for (const auto& c : cases) {
    const ProgramResult result = runner.run(script(c.text, c.input));
    EXPECT_EQ(result.failure, c.failure) << c.text;
    EXPECT_EQ(result.exitStatus, 0) << c.text;
  }
}

// A flood of output never blocks the program; what is kept stops at the limit.
TEST_F(SpawnRunnerTest, OutputIsKeptUpToTheLimit) {
  for (const std::size_t limit : {std::size_t{100}, std::size_t{64} * 1024}) {
    // Standard error is flooded before standard output gets anything, so a runner that read one
    // stream to its end before the other would hang.
    ProgramRequest request =
        script("head -c 1000000 /dev/zero >&2; head -c 300000 /dev/zero; echo done >&2");
    request.outputLimit = limit;
    const ProgramResult result = runner.run(request);
    EXPECT_TRUE(result.succeeded()) << limit;
    // The limit holds for each stream by itself. The word "done" is written after it is reached
    // and so must be missing.
    EXPECT_EQ(result.errors, std::string(limit, '\0')) << limit;
    EXPECT_EQ(result.output, std::string(limit, '\0')) << limit;
  }
}

}  // namespace
}  // namespace zem
