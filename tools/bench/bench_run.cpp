#include "bench/bench_run.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bench/proc_stats.h"
#include "bench/pty_session.h"

namespace zem::bench {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr WindowSize kWindow{43, 80};
constexpr std::string_view kTerm = "xterm-256color";
constexpr std::string_view kLang = "C.UTF-8";

constexpr std::string_view kEscape = "\x1b";  // a key that types nothing
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kBackspace = "\x7f";
constexpr std::string_view kEchoLetter = "Q";  // no final byte of the sequences curses sends
constexpr int kEchoSamples = 5;

// The title screens animate with pauses of up to 80 ms; only a longer silence means a screen
// waits for its key.
constexpr auto kTitleSilence = milliseconds(250);
constexpr auto kStepLimit = seconds(10);
constexpr auto kStartLimit = seconds(20);
constexpr auto kLoadLimit = seconds(60);

// Single words: curses may skip the blanks between words that the terminal already shows.
constexpr std::string_view kMainScreen = "Avail:";
constexpr std::string_view kMenuPrompt = "Selection?";

double millisecondsBetween(BenchClock::time_point from, BenchClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The program in its terminal, with the waits every step is made of; each wait that misses
// ends the run with the step's name.
class Script {
 public:
  explicit Script(const RunSetup& setup)
      : setup_(setup), session_(setup.program, setup.folder, kWindow, kTerm, kLang) {}

  PtySession& session() { return session_; }

  BenchClock::time_point expect(std::size_t mark, std::string_view text, std::string_view step,
                                BenchClock::duration limit = kStepLimit) {
    const auto arrived = session_.waitForText(mark, text, limit);
    if (!arrived) {
      throw std::runtime_error(std::string(step) + ": no \"" + std::string(text) +
                               "\" from the program");
    }
    return *arrived;
  }

  void settle(std::string_view step, BenchClock::duration silence) {
    if (!session_.waitForQuiet(silence, kStepLimit)) {
      throw std::runtime_error(std::string(step) + ": the output never went quiet");
    }
  }
  void settle(std::string_view step) { settle(step, setup_.silence); }

  /// Waits for the text and then for silence; the bytes from the mark to that moment.
  double screenBytes(std::size_t mark, std::string_view text, std::string_view step) {
    expect(mark, text, step);
    settle(step);
    keep(step, mark);
    return static_cast<double>(session_.received() - mark);
  }

  /// Types letters and waits for the echo of the last one (curses sends each on its own,
  /// between colour changes) and for silence.
  void type(std::string_view letters, std::string_view step) {
    const std::size_t mark = session_.received();
    session_.send(letters);
    expect(mark, letters.substr(letters.size() - 1), step);
    settle(step);
  }

  /// Types keys and waits for the text they bring up and for silence.
  void answer(std::string_view keys, std::string_view text, std::string_view step) {
    const std::size_t mark = session_.received();
    session_.send(keys);
    expect(mark, text, step);
    settle(step);
  }

  void keep(std::string_view step, std::size_t mark) {
    segments_.push_back({std::string(step), mark, session_.received()});
  }

  void dump() const {
    if (!setup_.dumpFolder) return;
    std::filesystem::create_directories(*setup_.dumpFolder);
    const std::string_view all = session_.outputSince(0);
    for (const Segment& segment : segments_) {
      std::ofstream(*setup_.dumpFolder / (segment.name + ".out"), std::ios::binary)
          << all.substr(segment.begin, segment.end - segment.begin);
    }
    std::ofstream(*setup_.dumpFolder / "whole_run.out", std::ios::binary) << all;
  }

 private:
  struct Segment {
    std::string name;
    std::size_t begin;
    std::size_t end;
  };

  const RunSetup& setup_;
  PtySession session_;
  std::vector<Segment> segments_;
};

// Escape passes every start-up message and title screen, however many there are.
void passTitleScreens(Script& script, RunFigures& figures) {
  PtySession& session = script.session();
  const auto deadline = BenchClock::now() + kStartLimit;
  std::size_t mark = 0;
  while (true) {
    script.settle("title screens", kTitleSilence);
    const std::string_view since = session.outputSince(mark);
    if (since.find(kMainScreen) != std::string_view::npos &&
        since.find(kMenuPrompt) != std::string_view::npos) {
      break;
    }
    if (BenchClock::now() >= deadline) throw std::runtime_error("the main screen did not come");
    mark = session.received();
    session.send(kEscape);
  }
  script.keep("main_screen", mark);
  figures.mainScreenBytes = static_cast<double>(session.received() - mark);
}

// From the start to the output that completed the first "WELCOME"; not a number when the
// program showed none, which misses the goal.
double welcomeMilliseconds(const PtySession& session) {
  constexpr std::string_view kWelcome = "WELCOME";
  const std::size_t found = session.outputSince(0).find(kWelcome);
  if (found == std::string_view::npos) return std::numeric_limits<double>::quiet_NaN();
  return millisecondsBetween(session.started(), session.arrivalOf(found + kWelcome.size() - 1));
}

void measureEcho(Script& script, RunFigures& figures) {
  PtySession& session = script.session();
  std::vector<double> samples;
  for (int i = 0; i < kEchoSamples; ++i) {
    const std::size_t mark = session.received();
    const auto typed = BenchClock::now();
    session.send(kEchoLetter);
    samples.push_back(millisecondsBetween(typed, script.expect(mark, kEchoLetter, "echo")));
    script.settle("echo");
    session.send(kBackspace);
    script.settle("echo erased");
  }
  figures.echoMs = median(samples);
}

void renameVoice(Script& script, RunFigures& figures) {
  PtySession& session = script.session();
  script.type("CN", "rename: menu word");
  script.answer(kEnter, "edit:", "rename: voice number question");
  script.type("5", "rename: voice number");
  script.answer(kEnter, "Max)", "rename: name question");
  script.type("NewName", "rename: name");
  const std::size_t mark = session.received();
  const auto entered = BenchClock::now();
  session.send(kEnter);
  const auto back = script.expect(mark, kMenuPrompt, "rename_redraw");
  figures.renameRedrawMs = millisecondsBetween(entered, back);
  figures.renameRedrawBytes = script.screenBytes(mark, kMenuPrompt, "rename_redraw");
}

void loadAllFile(Script& script, const RunSetup& setup, RunFigures& figures) {
  PtySession& session = script.session();
  script.type("L", "load: menu word");
  script.answer(kEnter, "19)", "load: bank question");
  script.type("0", "load: bank");
  script.answer(kEnter, "Load?", "load: file question");
  script.type(setup.allFileName, "load: file name");

  std::size_t mark = session.received();
  auto entered = BenchClock::now();
  session.send(kEnter);
  figures.loadCountMs =
      millisecondsBetween(entered, script.expect(mark, "which", "load_count", kLoadLimit));
  figures.loadCountBytes = script.screenBytes(mark, "which", "load_count");

  script.type("0", "load: start bank");
  mark = session.received();
  entered = BenchClock::now();
  session.send(kEnter);
  figures.loadFillMs =
      millisecondsBetween(entered, script.expect(mark, "Loaded", "load_fill", kLoadLimit));
  figures.loadFillBytes = script.screenBytes(mark, "Continue", "load_fill");

  mark = session.received();
  session.send(kEscape);
  figures.afterLoadScreenBytes = script.screenBytes(mark, kMenuPrompt, "after_load");
}

void measureIdle(Script& script, const RunSetup& setup, RunFigures& figures) {
  PtySession& session = script.session();
  const pid_t pid = session.pid();
  const std::size_t mark = session.received();
  // Each wake-up of a program that should sleep shows as a switch.
  const auto contextSwitches = [pid] {
    return readStatusNumber(pid, "voluntary_ctxt_switches:") +
           readStatusNumber(pid, "nonvoluntary_ctxt_switches:");
  };
  const CpuTime before = readCpuTime(pid);
  const long switchesBefore = contextSwitches();
  session.readFor(std::chrono::duration_cast<BenchClock::duration>(setup.idle));
  const CpuTime after = readCpuTime(pid);
  const long switchesAfter = contextSwitches();
  figures.idleCpuMs = (after.schedSeconds - before.schedSeconds) * 1000;
  figures.idleCpuStatMs = (after.statSeconds - before.statSeconds) * 1000;
  figures.idleBytes = static_cast<double>(session.received() - mark);
  figures.idleContextSwitches = static_cast<double>(switchesAfter - switchesBefore);
  figures.peakMemoryKb = static_cast<double>(readStatusNumber(pid, "VmHWM:"));
}

// "E", the confirmation when a bank is unsaved, and the key the farewell waits for.
void leave(Script& script, RunFigures& figures) {
  PtySession& session = script.session();
  const std::size_t mark = session.received();
  session.send("E");
  session.send(kEnter);
  script.settle("exit");
  if (session.outputSince(mark).find("Y/N") != std::string_view::npos) {
    session.send("Y");
    session.send(kEnter);
    script.settle("exit confirmation");
  }
  session.send(kEscape);
  figures.exitStatus = session.waitForExit(kStepLimit).value_or(-1);
}

}  // namespace

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

RunFigures measureRun(const RunSetup& setup) {
  RunFigures figures;
  Script script(setup);
  try {
    passTitleScreens(script, figures);
    figures.welcomeMs = welcomeMilliseconds(script.session());
    measureEcho(script, figures);
    renameVoice(script, figures);
    loadAllFile(script, setup, figures);
    measureIdle(script, setup, figures);
    leave(script, figures);
  } catch (const std::exception&) {
    script.dump();  // what the program showed up to the step that failed
    throw;
  }
  script.dump();
  figures.loadMs = figures.loadCountMs + figures.loadFillMs;
  figures.loadBytes = figures.loadCountBytes + figures.loadFillBytes;
  figures.redrawShare = figures.renameRedrawBytes / figures.mainScreenBytes;
  figures.loadShare = figures.loadBytes / figures.mainScreenBytes;
  return figures;
}

}  // namespace zem::bench
