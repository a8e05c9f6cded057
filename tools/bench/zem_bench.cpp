// Measures the librarian as a user meets it: started in a pseudo-terminal of 80 x 43, driven
// with typed keys, every byte it writes counted. Prints the medians of several runs against
// the goals of the release. Usage: zem_bench [--runs N] [--idle SECONDS] [--silence MS]
// [--program PATH] [--demo-maker PATH] [--dump FOLDER]; --dump keeps the raw output of the
// last run, step by step.
#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_run.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

// Handed to posix_spawn in runDemoMaker, so the demo maker gets this program's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using zem::bench::RunFigures;

// The librarian's own default configuration: default voice file, then the three colours.
constexpr std::string_view kConfiguration = "ZEMBRAVA.A1V\r\n 2 \r\n 7 \r\n 3 \r\n";
// Used both to write the file in prepareFolder and to tell the measured run what to load, so the
// two cannot differ.
constexpr std::string_view kAllFileName = "BENCH19.A1A";
// As many sets as the librarian counts with 20 banks.
constexpr int kAllFileSets = 19;

struct Options {
  int runs = 7;
  zem::bench::RunSetup setup;
  fs::path demoMaker;
};

// One row of the printed table. The value is a pointer to a member of RunFigures, so printTable
// can pick the same figure out of every run with run.*value. A row without a goal is there for
// information, and its "met" column stays empty.
struct Figure {
  const char* label;
  const char* unit;
  double RunFigures::*value;
  std::optional<double> goal;  ///< the median must stay under it
  bool reachesGoal = false;    ///< the goal itself still meets it
};

// /proc gives VmHWM in kB of 1024 bytes, so the goal of 10 megabytes is 10240 in the table's unit.
constexpr double kKilobytesPerMegabyte = 1024;

// The rows print in this order, and a label that begins with spaces is a part or variant of the
// figure above it. A new figure needs only a member in RunFigures and a row here.
constexpr auto kFigures = std::to_array<Figure>({
    {"start to first welcome frame", "ms", &RunFigures::welcomeMs, 30},
    {"typed key to its echo", "ms", &RunFigures::echoMs, 5},
    {"first full main screen", "bytes", &RunFigures::mainScreenBytes, std::nullopt},
    {"redraw after renaming a voice", "bytes", &RunFigures::renameRedrawBytes, std::nullopt},
    {"redraw / full screen", "share", &RunFigures::redrawShare, 0.10, true},
    {"rename Enter to menu prompt", "ms", &RunFigures::renameRedrawMs, std::nullopt},
    {"all file (19 sets): load time", "ms", &RunFigures::loadMs, 200},
    {"  counting pass", "ms", &RunFigures::loadCountMs, std::nullopt},
    {"  loading pass", "ms", &RunFigures::loadFillMs, std::nullopt},
    {"all file: bytes sent", "bytes", &RunFigures::loadBytes, std::nullopt},
    {"  counting pass", "bytes", &RunFigures::loadCountBytes, std::nullopt},
    {"  loading pass", "bytes", &RunFigures::loadFillBytes, std::nullopt},
    {"all file bytes / full screen", "share", &RunFigures::loadShare, 2},
    {"main screen after the load", "bytes", &RunFigures::afterLoadScreenBytes, std::nullopt},
    {"CPU while idle at the menu", "ms", &RunFigures::idleCpuMs, 5},
    {"  the same from /proc/PID/stat", "ms", &RunFigures::idleCpuStatMs, std::nullopt},
    {"  bytes sent while idle", "bytes", &RunFigures::idleBytes, std::nullopt},
    {"  context switches while idle", "count", &RunFigures::idleContextSwitches, std::nullopt},
    {"peak memory (VmHWM)", "kB", &RunFigures::peakMemoryKb, 10 * kKilobytesPerMegabyte},
});

// Ends with status 2, which sets a wrong command line apart from a failed measurement, where main
// returns 1.
[[noreturn]] void usage(const char* message) {
  std::fprintf(stderr,
               "zem_bench: %s\nusage: zem_bench [--runs N] [--idle SECONDS] [--silence MS] "
               "[--program PATH] [--demo-maker PATH] [--dump FOLDER]\n",
               message);
  std::exit(2);
}

// The whole text must be a number: "5s" leaves a rest and "abc" has no digits, and both end in
// usage(). The lowest value itself is accepted.
double numberArgument(const char* text, double lowest) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || value < lowest) usage("bad number");
  return value;
}

Options parseOptions(int argc, char** argv) {
  // The link names the running program's file whatever the current folder or argv[0], so the
  // defaults are found beside it.
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path();
  Options options;
  options.setup.program = beside / "zembrava";
  options.demoMaker = beside / "make_demo_files";
  options.setup.allFileName = kAllFileName;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) usage("every option takes a value");
    const char* value = argv[++i];
    if (option == "--runs") {
      // The cast drops a fraction after the range check, so 2.9 means 2 runs. At least one run is
      // needed for the medians and for the lowest and highest values.
      options.runs = static_cast<int>(numberArgument(value, 1));
    } else if (option == "--idle") {
      options.setup.idle = std::chrono::duration<double>(numberArgument(value, 0));
    } else if (option == "--silence") {
      options.setup.silence = std::chrono::milliseconds(static_cast<int>(numberArgument(value, 1)));
    } else if (option == "--program") {
      // Made absolute at once, against the folder the user typed it in, so the path still holds
      // for a child that starts in another folder.
      options.setup.program = fs::absolute(value);
    } else if (option == "--demo-maker") {
      options.demoMaker = fs::absolute(value);
    } else if (option == "--dump") {
      options.setup.dumpFolder = fs::absolute(value);
    } else {
      usage("unknown option");
    }
  }
  return options;
}

void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (const std::error_code error = zem::writeWholeFile(path, bytes)) {
    throw std::runtime_error(path.string() + ": " + error.message());
  }
}

void runDemoMaker(const fs::path& maker, const fs::path& folder) {
  const std::string makerText = maker.string();
  const std::string folderText = folder.string();
  // posix_spawn takes char* but does not write to the texts, hence the casts. The two strings
  // above own the memory the list points to, and the null marks its end.
  std::vector<char*> argv = {const_cast<char*>(makerText.c_str()),
                             const_cast<char*>(folderText.c_str()), nullptr};
  pid_t pid = 0;
  int status = 0;
  // The order matters: the wait happens only if the child started, and its status is read only
  // once it has been reaped. A child ended by a signal fails at WIFEXITED. Without file actions
  // the demo maker writes to this program's own output.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(makerText + " failed");
  }
}

// The configuration, the demo files (the default voice file among them) and the big all file.
fs::path prepareFolder(const Options& options) {
  std::string pattern = (fs::temp_directory_path() / "zem-bench-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so afterwards the pattern holds the name of the folder
  // it made.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  fs::path folder = pattern;
  const auto* configuration = reinterpret_cast<const std::uint8_t*>(kConfiguration.data());
  writeFile(folder / "ZEMBRAVA.ACF", std::span(configuration, kConfiguration.size()));
  if (fs::exists(options.demoMaker)) {
    runDemoMaker(options.demoMaker, folder);
  } else {
    // Without the demo maker a single built voice file takes the name that the configuration gives
    // as the default.
    writeFile(folder / "ZEMBRAVA.A1V",
              zem::fixtures::voiceFileBytes(zem::fixtures::makeVoiceFile("V", 1, false)));
  }
  std::vector<zem::VoiceSetContents> sets;
  sets.reserve(kAllFileSets);
  for (int i = 0; i < kAllFileSets; ++i) {
    // Each set has its own letter and seed: set 0 is "D" with 100, set 18 is "V" with 118.
    sets.push_back(zem::fixtures::makeVoiceSet(std::string(1, static_cast<char>('D' + i)),
                                               static_cast<std::uint32_t>(100 + i)));
  }
  writeFile(folder / kAllFileName, zem::fixtures::allFileBytes(sets));
  // On the disk before the runs: the librarian syncs its session journal, and the first sync
  // would otherwise wait for these files too, which a user's folder has long had written.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // syncfs writes out the whole file system the folder lies on, not just the folder; the
  // descriptor only serves to name it.
  if (fd < 0 || syncfs(fd) != 0) throw std::runtime_error("cannot sync " + folder.string());
  close(fd);
  return folder;
}

std::string cpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    // The first match is enough, since the file repeats the line for each processor. The 2 skips
    // the colon and the space after it. Where the kernel gives no such line the answer is
    // "unknown".
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

void printMachine(const Options& options) {
  utsname system{};
  uname(&system);
  std::printf("machine: %ld processors (nproc), %s, Linux %s\n", sysconf(_SC_NPROCESSORS_ONLN),
              cpuModel().c_str(), system.release);
  std::printf("runs: %d, idle: %.1f s, silence: %lld ms, program: %s\n\n", options.runs,
              options.setup.idle.count(), static_cast<long long>(options.setup.silence.count()),
              options.setup.program.c_str());
}

// to_string gives six decimals, which are trimmed: 0.10 becomes "0.100000", then "0.1", and 30
// becomes "30.000000", then "30.", then "30". The point stops the trimming, so 10240 keeps its
// last zero.
std::string goalText(const Figure& figure) {
  if (!figure.goal) return "";
  std::string number = std::to_string(*figure.goal);
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return (figure.reachesGoal ? "<= " : "< ") + number;
}

// Medians, with the lowest and highest run beside them; true when every goal is met. A figure
// that some run could not take (no welcome screen) misses its goal.
bool printTable(const std::vector<RunFigures>& runs) {
  bool allMet = true;
  std::printf("| figure | unit | median | min | max | goal | met |\n");
  std::printf("|---|---|---:|---:|---:|---:|---|\n");
  for (const Figure& figure : kFigures) {
    std::vector<double> values;
    values.reserve(runs.size());
    for (const RunFigures& run : runs) values.push_back(run.*figure.value);
    const std::string goal = goalText(figure);
    // Must come before the median and the minimum, because NaN has no place in an order. Such a
    // row counts as missed even when the figure has no goal.
    if (std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); })) {
      std::printf("| %s | %s | n/a | n/a | n/a | %s | NO |\n", figure.label, figure.unit,
                  goal.c_str());
      allMet = false;
      continue;
    }
    const double middle = zem::bench::median(values);
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    std::string met;
    if (figure.goal) {
      // Only the median is judged; a single slow run shows under max but does not miss the goal.
      const bool ok = figure.reachesGoal ? middle <= *figure.goal : middle < *figure.goal;
      met = ok ? "yes" : "NO";
      allMet = allMet && ok;
    }
    std::printf("| %s | %s | %.3f | %.3f | %.3f | %s | %s |\n", figure.label, figure.unit, middle,
                *lowest, *highest, goal.c_str(), met.c_str());
  }
  return allMet;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  try {
    // The folder is made once and shared by all runs, so a later run also finds what an earlier
    // one left in it.
    options.setup.folder = prepareFolder(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zem_bench: %s\n", error.what());
    return 1;
  }
  printMachine(options);
  std::vector<RunFigures> runs;
  int status = 0;
  for (int run = 1; run <= options.runs; ++run) {
    try {
      runs.push_back(zem::bench::measureRun(options.setup));
      // Progress goes to the error stream, so the table can be redirected to a file by itself.
      std::fprintf(stderr, "run %d of %d done, exit status %d\n", run, options.runs,
                   runs.back().exitStatus);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zem_bench: run %d: %s\n", run, error.what());
      // One failed run ends the whole measurement: the runs already done are dropped and no table
      // is printed.
      status = 1;
      break;
    }
  }
  std::error_code ignored;
  // The form with an error code does not throw, so a folder that cannot be removed does not cost
  // the results.
  fs::remove_all(options.setup.folder, ignored);
  if (status != 0) return status;
  // A missed goal shows in the table and in the last line only; the exit status stays 0.
  const bool allMet = printTable(runs);
  std::printf("\nall goals met: %s\n", allMet ? "yes" : "no");
  return 0;
}
