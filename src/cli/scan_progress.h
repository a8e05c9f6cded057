#pragma once

#include <signal.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "catalogue/catalogue.h"

namespace zem {

/// How far a scan has come.
struct ScanFigures {
  std::uint64_t files = 0;
  std::uint64_t totalFiles = 0;
  std::uint64_t bytes = 0;
  std::uint64_t totalBytes = 0;
  double seconds = 0;  ///< since the reading began
};

/// The progress line, no wider than the width: a bar, the files, the megabytes, the rate and
/// the time left ("[#####.....] 400/800 files  14.7/29.5 MB  12.3 MB/s  0:01 left").
std::string progressLine(const ScanFigures& figures, std::size_t width);

/// The progress bar on a terminal: redrawn in place at most ten times a second, and cleared
/// away once the scan is done, or when a signal (Ctrl-C) ends the program during it.
class TerminalProgress : public ScanProgress {
 public:
  TerminalProgress(std::ostream& terminal, std::size_t width);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void planned(std::uint64_t files, std::uint64_t bytes) override;
  void advanced(std::uint64_t files, std::uint64_t bytes) override;

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& terminal_;
  std::size_t width_;
  ScanFigures figures_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_{};
  bool shown_ = false;
  std::array<struct sigaction, 4> before_{};
};

/// True when the stream is standard error and that is a terminal; its width then, else 0.
std::size_t terminalWidthOf(const std::ostream& stream);

}  // namespace zem
