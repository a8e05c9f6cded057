#pragma once

#include <signal.h>

#include <vector>

namespace zem {

/// While it lives, every signal that ends the program gives the terminal back first: the
/// program's own clean-up, then the terminal's restore, then the end. SIGTERM and SIGHUP end it
/// with the status 128 + the signal's number, whatever the parent blocked or ignored; the
/// faults and the other signals that end a program end it as they would have (status, core),
/// on a stack of their own so that a stack overflow is reported too; a change of the terminal's
/// size makes resizeFd readable. Only one can live at a time.
class TerminalSignals {
 public:
  /// `cleanUp` (may be null) and `restore` may only make async-signal-safe calls, or as near as
  /// giving a terminal back allows.
  TerminalSignals(void (*cleanUp)() noexcept, void (*restore)() noexcept);
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  /// Readable once the terminal has changed size; TtyInput empties it.
  int resizeFd() const { return resizePipe_[0]; }

  /// The terminal is gone: cleans up and gives back what can be given, then ends the program as
  /// SIGHUP does.
  [[noreturn]] static void endAsHangUp();

 private:
  struct Saved {
    int signal;
    struct sigaction action;
  };

  void install(int signal, void (*handler)(int), int flags);

  int resizePipe_[2] = {-1, -1};
  std::vector<char> alternateStack_;
  stack_t savedStack_{};
  sigset_t savedMask_{};
  std::vector<Saved> saved_;
};

}  // namespace zem
