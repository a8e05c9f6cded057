/*
 * Reads a process's CPU time and status numbers out of its text files under /proc. Both public
 * functions load a whole file through one helper, then parse the string, and they throw
 * std::runtime_error if the file cannot be opened.
 */
#include "bench/proc_stats.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zem::bench {
namespace {

// utime and stime are fields 14 and 15; the first two (pid and the name in parentheses) come
// before the closing parenthesis, which a name may itself contain.
constexpr int kFieldsAfterNameToUtime = 11;

std::string procText(pid_t pid, const char* file) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

CpuTime readCpuTime(pid_t pid) {
  const std::string stat = procText(pid, "stat");
  // Searching from the right finds the parenthesis that closes the name even for a name like "a)
  // b", so the skipping starts at field 3.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string skipped;
  for (int i = 0; i < kFieldsAfterNameToUtime; ++i) fields >> skipped;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  fields >> utime >> stime;
  unsigned long long onCpuNs = 0;
  std::istringstream(procText(pid, "schedstat")) >> onCpuNs;
  if (!fields) throw std::runtime_error("cannot parse /proc/" + std::to_string(pid) + "/stat");
  return CpuTime{static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK)),
                 static_cast<double>(onCpuNs) * 1e-9};
}

long readStatusNumber(pid_t pid, std::string_view field) {
  std::istringstream lines(procText(pid, "status"));
  for (std::string line; std::getline(lines, line);) {
    // This is a prefix match, so the colon belongs in the field. For "VmHWM:   1234 kB", stol
    // skips the blanks and stops at the unit, giving 1234.
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  throw std::runtime_error("no " + std::string(field) + " in /proc/" + std::to_string(pid) +
                           "/status");
}

}  // namespace zem::bench
