#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zem::bench {

/// What one run needs: the program, the prepared folder and the waits.
struct RunSetup {
  std::filesystem::path program;
  std::filesystem::path folder;
  /// The all file of 19 voice sets in the folder, as typed at "Which file to Load?".
  std::string allFileName;
  /// Output counts as finished after this long without a byte.
  std::chrono::milliseconds silence{50};
  std::chrono::duration<double> idle{10.0};
  /// Where to leave the raw output of each step, if anywhere.
  std::optional<std::filesystem::path> dumpFolder;
};

/// The figures of one run, from the start of the program to its end.
struct RunFigures {
  double welcomeMs = 0;          ///< start to the first output holding "WELCOME"
  double mainScreenBytes = 0;    ///< the key that leaves the title screens to the menu prompt
  double echoMs = 0;             ///< a letter typed at the menu prompt to its echo (median)
  double renameRedrawBytes = 0;  ///< Enter of the new name to the menu prompt, quiet
  double renameRedrawMs = 0;
  double loadCountMs = 0;  ///< Enter of the file name to the start-bank question
  double loadFillMs = 0;   ///< Enter of the start bank to "File Loaded"
  double loadCountBytes = 0;
  double loadFillBytes = 0;
  double loadMs = 0;                ///< counting and filling, without the time taken to answer
  double loadBytes = 0;             ///< Enter of the file name to the pause after "File Loaded"
  double afterLoadScreenBytes = 0;  ///< the key after the load to the menu prompt, quiet
  double idleCpuMs = 0;             ///< from schedstat
  double idleCpuStatMs = 0;         ///< from stat, in whole clock ticks
  double idleBytes = 0;
  double idleContextSwitches = 0;
  double peakMemoryKb = 0;  ///< VmHWM at the end of the run
  double redrawShare = 0;   ///< the rename's redraw over the first main screen, in bytes
  double loadShare = 0;     ///< the load's bytes over the first main screen
  int exitStatus = -1;
};

/// The middle value, or the mean of the two middle ones; the values must not be empty.
double median(std::vector<double> values);

/// Starts the program, types the script and measures; throws std::runtime_error naming the
/// step whose expected output did not come.
RunFigures measureRun(const RunSetup& setup);

}  // namespace zem::bench
