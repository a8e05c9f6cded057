#pragma once

#include "system/program_runner.h"

namespace zem {

/// Runs programs with posix_spawnp, each in a process group of its own that a signal ending
/// us ends too. Its input is fed and its outputs read through pipes without blocking; a
/// program stopped by the deadline or by keepWaiting gets SIGTERM, then SIGKILL after a short
/// grace. Whatever is left of its group when it ends is killed before it is reaped.
class SpawnRunner : public ProgramRunner {
 public:
  ProgramResult run(const ProgramRequest& request) override;
};

}  // namespace zem
