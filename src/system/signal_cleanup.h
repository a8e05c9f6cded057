#pragma once

#include <sys/types.h>

#include <filesystem>

namespace zem {

/// While it lives, a signal that ends the program removes the file at this path (a temporary
/// file that must not be left behind).
class RemoveOnSignal {
 public:
  explicit RemoveOnSignal(const std::filesystem::path& path);
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

 private:
  int slot_ = -1;
};

/// While it lives, a signal that ends the program ends this process group (a program started
/// for us that must not outlive us).
class EndGroupOnSignal {
 public:
  explicit EndGroupOnSignal(pid_t group);
  ~EndGroupOnSignal();
  EndGroupOnSignal(const EndGroupOnSignal&) = delete;
  EndGroupOnSignal& operator=(const EndGroupOnSignal&) = delete;

 private:
  int slot_ = -1;
};

/// Removes the files and ends the process groups registered now. Only async-signal-safe
/// calls: the terminal backend calls it from its signal handler.
void cleanUpOnSignal() noexcept;

/// For a program with no terminal to give back: SIGTERM, SIGHUP and SIGINT clean up as
/// cleanUpOnSignal does, then end the program as the signal would have. One that the parent
/// ignored (nohup, a job in the background) stays ignored.
void cleanUpOnEndingSignals();

}  // namespace zem
