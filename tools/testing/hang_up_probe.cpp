// Starts a program on a pseudo-terminal of 80 x 43, waits until a text shows, then closes the
// terminal under it, as a closed terminal window or a dropped connection does, and prints how
// the program ended: "exit status N", "killed by signal N", or "still running" when it has not
// ended within five seconds (it is then killed, and the probe fails).
//
// Usage: hang_up_probe MODE TEXT PROGRAM, with MODE one of
//   blocked   the terminal is the program's controlling terminal; its parent blocked SIGHUP
//   ignored   the same, but the parent ignored SIGHUP (as nohup does)
//   detached  the terminal is not its controlling terminal: no SIGHUP comes, only failed reads
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kShowLimit = std::chrono::seconds(10);
constexpr auto kEndLimit = std::chrono::seconds(5);

enum class Mode { Blocked, Ignored, Detached };

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: hang_up_probe blocked|ignored|detached TEXT PROGRAM\n");
  std::exit(2);
}

// In the child, between fork and exec: system calls only.
[[noreturn]] void startProgram(Mode mode, int slave, const char* program, const sigset_t& mask) {
  setsid();
  if (mode != Mode::Detached) ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
  if (slave > 2) close(slave);
  sigset_t childMask = mask;
  if (mode == Mode::Blocked) sigaddset(&childMask, SIGHUP);
  if (mode == Mode::Ignored) signal(SIGHUP, SIG_IGN);
  sigprocmask(SIG_SETMASK, &childMask, nullptr);
  char* const argv[] = {const_cast<char*>(program), nullptr};
  execv(program, argv);
  _exit(127);
}

// Reads what the program writes until the text has shown; false if it did not in time.
bool waitForText(int master, std::string_view text) {
  const auto deadline = Clock::now() + kShowLimit;
  std::string seen;
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd output{master, POLLIN, 0};
    if (poll(&output, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 4096> chunk;
    const ssize_t got = read(master, chunk.data(), chunk.size());
    if (got <= 0) return false;
    seen.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return true;
}

// The child's status once it has ended, waiting for SIGCHLD (blocked, so none is missed).
bool waitForEnd(pid_t child, int& status) {
  const auto deadline = Clock::now() + kEndLimit;
  sigset_t childSignal;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  while (waitpid(child, &status, WNOHANG) != child) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                  static_cast<long>(left.count() % 1'000'000'000)};
    sigtimedwait(&childSignal, nullptr, &wait);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) usage();
  const std::string_view modeName = argv[1];
  Mode mode = Mode::Blocked;
  if (modeName == "ignored") {
    mode = Mode::Ignored;
  } else if (modeName == "detached") {
    mode = Mode::Detached;
  } else if (modeName != "blocked") {
    usage();
  }

  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  sigset_t withChild = mask;
  sigaddset(&withChild, SIGCHLD);
  sigprocmask(SIG_SETMASK, &withChild, nullptr);

  winsize size{};
  size.ws_row = 43;
  size.ws_col = 80;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("hang_up_probe: openpty");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("hang_up_probe: fork");
    return 2;
  }
  if (child == 0) {
    close(master);
    startProgram(mode, slave, argv[3], mask);
  }
  close(slave);

  if (!waitForText(master, argv[2])) {
    std::printf("the text never showed\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  close(master);
  int status = 0;
  if (!waitForEnd(child, status)) {
    std::printf("still running\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  if (WIFSIGNALED(status)) {
    std::printf("killed by signal %d\n", WTERMSIG(status));
  } else {
    std::printf("exit status %d\n", WEXITSTATUS(status));
  }
  return 0;
}
