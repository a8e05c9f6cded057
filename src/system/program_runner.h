#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zem {

/// Why a run did not end with the program's own verdict.
enum class RunFailure {
  None,           ///< it ran and ended by itself: see exitStatus or signal
  NotFound,       ///< there is no such program on PATH
  CouldNotStart,  ///< it is there but could not be started (see error)
  TimedOut,       ///< still running at the deadline, so its process group was ended
  Cancelled,      ///< keepWaiting said stop, so its process group was ended
  InputNotTaken,  ///< it ended without reading all of its input
};

/// One run of an outside program: an argument vector, never a shell.
struct ProgramRequest {
  /// A name looked up on our own PATH, or a path with a slash.
  std::string program;
  /// The arguments after the program's own name, each passed as it stands.
  std::vector<std::string> arguments;
  /// "NAME=value" entries set on top of the inherited environment, or with
  /// inheritEnvironment false the whole of it.
  std::vector<std::string> environment;
  bool inheritEnvironment = true;
  /// Fed to standard input, which then ends.
  std::string input;
  /// Seconds after which the run is ended; none waits as long as keepWaiting allows.
  std::optional<double> timeoutSeconds;
  /// Asked every few tens of milliseconds while the program runs; false ends the run.
  std::function<bool()> keepWaiting;
  /// Bytes kept of standard output and of standard error each; the rest is read and dropped.
  std::size_t outputLimit = std::size_t{64} * 1024;
};

/// How a run went.
struct ProgramResult {
  RunFailure failure = RunFailure::None;
  /// The exit status, when the program exited.
  std::optional<int> exitStatus;
  /// The signal that ended it, when one did.
  std::optional<int> signal;
  /// Standard output and standard error, each up to the request's limit.
  std::string output;
  std::string errors;
  /// The errno of a program that could not be started.
  int error = 0;

  /// It ran to its end, took all of its input and exited with status 0.
  bool succeeded() const { return failure == RunFailure::None && exitStatus == 0; }
};

/// Runs outside programs (the print spooler, mtools).
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  /// Runs the program to its end, or until the deadline or keepWaiting stops it; nothing it
  /// started is left running when this returns.
  virtual ProgramResult run(const ProgramRequest& request) = 0;
};

}  // namespace zem
