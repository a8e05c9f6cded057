#include "console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace zem {
namespace {

// Ended with the status 128 + their number, whatever the parent blocked or ignored.
constexpr int kEndingWithStatus[] = {SIGHUP, SIGTERM};
// Faults: they end the program even when ignored, so they are always caught.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
// The other signals that end a program; one the parent ignored stays ignored (a job started in
// the background keeps Ctrl-C and Ctrl-\ of its shell away).
constexpr int kEndingUnlessIgnored[] = {SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                                        SIGALRM, SIGXCPU, SIGXFSZ};
// Room enough for the clean-up and curses' endwin on a stack that has overflowed.
constexpr std::size_t kAlternateStackBytes = std::size_t{64} * 1024;

// The signal handlers' registry: what they must undo, filled while a TerminalSignals lives.
struct Registry {
  bool active = false;
  void (*cleanUp)() noexcept = nullptr;
  void (*restore)() noexcept = nullptr;
  int resizeWrite = -1;
  std::terminate_handler terminate = nullptr;
};
Registry registry;

void giveBack() noexcept {
  if (registry.cleanUp != nullptr) registry.cleanUp();
  if (registry.restore != nullptr) registry.restore();
}

[[noreturn]] void endWithStatus(int signal) {
  giveBack();
  _exit(128 + signal);
}

// Installed with SA_RESETHAND: raised again, the signal does what it would have done.
void endAsDefault(int signal) {
  giveBack();
  raise(signal);
}

void noteResize(int) {
  const int saved = errno;
  const char byte = 0;
  // A full pipe already holds the news.
  [[maybe_unused]] const ssize_t written = write(registry.resizeWrite, &byte, 1);
  errno = saved;
}

// An exception nobody caught: its report should land on the terminal as the user knows it.
void giveBackAndTerminate() {
  giveBack();
  if (registry.terminate != nullptr) registry.terminate();
  std::abort();
}

}  // namespace

TerminalSignals::TerminalSignals(void (*cleanUp)() noexcept, void (*restore)() noexcept) {
  if (registry.active) throw std::logic_error("the terminal is already taken over");
  if (pipe2(resizePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot set up the terminal");
  }
  alternateStack_.resize(std::max(static_cast<std::size_t>(SIGSTKSZ), kAlternateStackBytes));
  stack_t stack{};
  stack.ss_sp = alternateStack_.data();
  stack.ss_size = alternateStack_.size();
  sigaltstack(&stack, &savedStack_);

  registry = {true, cleanUp, restore, resizePipe_[1], std::set_terminate(giveBackAndTerminate)};
  for (const int signal : kEndingWithStatus) install(signal, endWithStatus, 0);
  for (const int signal : kFaults) install(signal, endAsDefault, SA_RESETHAND);
  for (const int signal : kEndingUnlessIgnored) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler != SIG_IGN) install(signal, endAsDefault, SA_RESETHAND);
  }
  install(SIGPIPE, SIG_IGN, 0);
  install(SIGWINCH, noteResize, SA_RESTART);

  sigset_t unblocked;
  sigemptyset(&unblocked);
  for (const int signal : {SIGHUP, SIGTERM, SIGWINCH}) sigaddset(&unblocked, signal);
  sigprocmask(SIG_UNBLOCK, &unblocked, &savedMask_);
}

TerminalSignals::~TerminalSignals() {
  sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  for (const Saved& saved : saved_) {
    sigaction(saved.signal, &saved.action, nullptr);
  }
  std::set_terminate(registry.terminate);
  registry = {};
  sigaltstack(&savedStack_, nullptr);
  close(resizePipe_[0]);
  close(resizePipe_[1]);
}

void TerminalSignals::install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One ending at a time: no other signal breaks into the clean-up.
  sigfillset(&action.sa_mask);
  action.sa_flags = flags | SA_ONSTACK;
  Saved saved{signal, {}};
  sigaction(signal, &action, &saved.action);
  saved_.push_back(saved);
}

void TerminalSignals::endAsHangUp() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  endWithStatus(SIGHUP);
}

}  // namespace zem
