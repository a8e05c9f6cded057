/*
 * Runs a program on a pseudo-terminal and records what it prints and when each piece arrived. The
 * constructor forks the child, and readSome is the one place that takes in output, appending to a
 * single growing buffer and noting the time of each chunk. The waiting methods loop over readSome
 * until their condition or deadline is met, so output is collected only while one of them runs.
 * Offsets into that buffer serve as marks for searching and timing.
 */
#include "bench/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace zem::bench {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kReadChunk = 65536;
constexpr auto kTermGrace = milliseconds(1000);

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// poll's timeout for the time left, rounded up so that a wait never ends early.
int pollTimeout(BenchClock::time_point deadline) {
  // With 0.3 ms left this gives 1; rounding down would give 0 and make callers spin until the
  // deadline.
  const auto left = deadline - BenchClock::now();
  if (left <= BenchClock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}

}  // namespace

PtySession::PtySession(const std::filesystem::path& program, const std::filesystem::path& folder,
                       WindowSize size, std::string_view term, std::string_view lang) {
  // Everything the child needs is made before the fork: after it only system calls run.
  const std::string programText = program.string();
  const std::string folderText = folder.string();
  std::vector<std::string> environment = {"TERM=" + std::string(term), "LANG=" + std::string(lang),
                                          "PATH=/usr/bin:/bin", "HOME=" + folderText};
  // These pointers lead into the strings of environment, which must not grow or change until
  // execve has run.
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::array<char*, 2> argv = {const_cast<char*>(programText.c_str()), nullptr};
  struct winsize window {};
  window.ws_row = size.rows;
  window.ws_col = size.columns;

  // Taken before the fork, so times measured from here include process creation and program
  // loading.
  started_ = BenchClock::now();
  lastOutput_ = started_;
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ < 0) fail("forkpty");
  if (pid_ == 0) {
    // The size is set before execve, so the program already finds it at its first query.
    if (ioctl(STDIN_FILENO, TIOCSWINSZ, &window) != 0 || chdir(folderText.c_str()) != 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so no
  // signal is sent. The grace period also keeps reading output, so a program blocked on a full
  // terminal can still exit.
  if (!status_ && kill(pid_, SIGTERM) == 0 && !waitForExit(kTermGrace)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

std::string_view PtySession::outputSince(std::size_t mark) const {
  return std::string_view(output_).substr(std::min(mark, output_.size()));
}

BenchClock::time_point PtySession::arrivalOf(std::size_t offset) const {
  // Chunk ends are exclusive and ascending. With ends 100 and 250, offset 99 falls in the first
  // chunk, 100 in the second, and 250 throws.
  const auto chunk = std::upper_bound(
      chunks_.begin(), chunks_.end(), offset,
      [](std::size_t wanted, const Chunk& candidate) { return wanted < candidate.end; });
  if (chunk == chunks_.end()) throw std::out_of_range("no byte at that offset yet");
  return chunk->arrived;
}

void PtySession::send(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("writing to the terminal");
    }
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Returns true only when bytes were added; a timeout, an interrupted call and the end of output
// all give false, and ended_ tells the last apart. A deadline already past still polls once
// without waiting.
bool PtySession::readSome(BenchClock::time_point deadline) {
  if (ended_) return false;
  pollfd watched{master_, POLLIN, 0};
  const int ready = poll(&watched, 1, pollTimeout(deadline));
  if (ready < 0) {
    if (errno == EINTR) return false;
    fail("poll");
  }
  if (ready == 0) return false;
  std::array<char, kReadChunk> chunk;
  const ssize_t got = read(master_, chunk.data(), chunk.size());
  if (got <= 0) {
    // EIO once the program has closed its side of the terminal.
    if (got == 0 || errno != EINTR) ended_ = true;
    return false;
  }
  output_.append(chunk.data(), static_cast<std::size_t>(got));
  lastOutput_ = BenchClock::now();
  chunks_.push_back({output_.size(), lastOutput_});
  return true;
}

std::optional<BenchClock::time_point> PtySession::waitForText(std::size_t mark,
                                                              std::string_view text,
                                                              BenchClock::duration limit) {
  const auto deadline = BenchClock::now() + limit;
  // The search restarts from the mark each time, so text split across two reads is found. It also
  // precedes the ended_ test, so text in the final chunk counts.
  while (outputSince(mark).find(text) == std::string_view::npos) {
    if (ended_ || BenchClock::now() >= deadline) return std::nullopt;
    readSome(deadline);
  }
  return lastOutput_;
}

bool PtySession::waitForQuiet(BenchClock::duration silence, BenchClock::duration limit) {
  const auto deadline = BenchClock::now() + limit;
  const auto since = BenchClock::now();
  while (true) {
    // Silence counts from the call at the earliest: with 50 ms asked for and the last output 200
    // ms ago, it still waits 50 ms.
    const auto quietUntil = std::max(lastOutput_, since) + silence;
    if (ended_ || BenchClock::now() >= quietUntil) return true;
    if (BenchClock::now() >= deadline) return false;
    readSome(std::min(quietUntil, deadline));
  }
}

void PtySession::readFor(BenchClock::duration time) {
  const auto deadline = BenchClock::now() + time;
  while (BenchClock::now() < deadline) readSome(deadline);
}

std::optional<int> PtySession::waitForExit(BenchClock::duration limit) {
  const auto deadline = BenchClock::now() + limit;
  while (!status_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A death by signal is reported the way shells do, so SIGTERM (15) gives 143.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (BenchClock::now() >= deadline) break;
    // Short slices of 10 ms let the loop return to waitpid often while still draining output.
    if (!readSome(std::min(deadline, BenchClock::now() + milliseconds(10)))) {
      // Nothing to read (or the terminal closed): give the program a moment to finish.
      if (ended_) usleep(1000);
    }
  }
  return status_;
}

}  // namespace zem::bench
