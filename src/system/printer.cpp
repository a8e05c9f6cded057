/*
 * Feeds one print job to a child `lp` process through a pipe: the constructor starts the child,
 * write() sends bytes, and close() ends the input and collects the exit status. A failed write
 * sets failed_, which stops later writes and makes close() answer false even if the child exits
 * with 0.
 */
#include "system/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zem {
namespace {

// The spawn settings, freed again once the spooler has been started.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A spooler that stops reading must make write() fail with EPIPE, not end the program.
// The spooler itself gets the default action back.
pid_t startSpooler(int input) {
  std::signal(SIGPIPE, SIG_IGN);
  SpawnSetup setup;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);
  // The copy on standard input lacks the close-on-exec flag of the pipe's own ends, so it alone
  // survives into the spooler.
  posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
  char lp[] = "lp";
  char silent[] = "-s";
  char* const arguments[] = {lp, silent, nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, lp, &setup.actions, &setup.attributes, arguments, environ) != 0) {
    return -1;
  }
  return pid;
}

}  // namespace

Printer::Printer() {
  int ends[2];
  // With O_CLOEXEC the spooler does not inherit the writing end, which would keep its input from
  // ever ending.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  pid_ = startSpooler(ends[0]);
  ::close(ends[0]);
  if (pid_ > 0) {
    fd_ = ends[1];
  } else {
    ::close(ends[1]);
  }
}

Printer::~Printer() {
  close();
}

bool Printer::write(std::string_view bytes) {
  while (!failed_ && !bytes.empty()) {
    const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      failed_ = true;
    } else {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  return !failed_;
}

bool Printer::close() {
  // The pipe must be closed before the wait: the spooler reads until its input ends, and both
  // would otherwise wait for each other.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (pid_ <= 0) return false;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      status = -1;
      break;
    }
  }
  // The child is collected only once; a second close(), or the destructor's, returns early.
  pid_ = -1;
  const bool accepted = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return accepted && !failed_;
}

}  // namespace zem
