#pragma once

#include <sys/types.h>

#include <string_view>

namespace zem::bench {

/// CPU time a process has used, from two sources of different grain.
struct CpuTime {
  double statSeconds;   ///< utime + stime of /proc/<pid>/stat, in clock ticks (10 ms each)
  double schedSeconds;  ///< time on the CPU from /proc/<pid>/schedstat, in nanoseconds
};

/// The process's CPU time so far; throws when it cannot be read.
CpuTime readCpuTime(pid_t pid);

/// The number after a field of /proc/<pid>/status ("VmHWM:" gives kB); throws when missing.
long readStatusNumber(pid_t pid, std::string_view field);

}  // namespace zem::bench
