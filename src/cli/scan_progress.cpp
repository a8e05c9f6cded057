/*
 * Draws a one-line progress bar on a terminal and takes it away again, however the scan ends. The
 * scan first announces its totals, then reports running counts, from which the line is built
 * afresh at each redraw. For as long as the bar object lives, its handler stands in for the
 * earlier ones on the ending signals, and a process-wide flag tells that handler whether there is
 * a line to clear. The flag and the handlers are shared, so only one bar may live at a time.
 */
#include "cli/scan_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "system/signal_cleanup.h"

namespace zem {
namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr auto kRedraw = std::chrono::milliseconds(100);
// Below this the rate says little, so no time is promised.
constexpr double kSettled = 0.25;
constexpr std::size_t kNarrowestBar = 10;

std::string formatted(const char* format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string timeLeft(const ScanFigures& f) {
  if (f.seconds < kSettled || f.bytes == 0) return "--:-- left";
  const double rate = static_cast<double>(f.bytes) / f.seconds;
  const long left = std::lround(static_cast<double>(f.totalBytes - f.bytes) / rate);
  // Pads the seconds but does not split off hours: 125 seconds give "2:05", 3700 give "61:40".
  return std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") + std::to_string(left % 60) +
         " left";
}

// The signals that end a scan from outside (those cleanUpOnEndingSignals takes); while the
// bar stands, each clears its line first, then cleans up and ends the program as that would.
constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t barShown = 0;

// Uses a bare write, since streams must not be touched in a signal handler. The default action is
// put back before the signal is raised again; otherwise this handler would run once more instead
// of the program ending by that signal.
void clearBarAndEnd(int signal) {
  if (barShown != 0) {
    constexpr char kClear[] = "\r\x1b[K";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kClear, sizeof kClear - 1);
  }
  cleanUpOnSignal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

TerminalProgress::TerminalProgress(std::ostream& terminal, std::size_t width)
    : terminal_(terminal), width_(width) {
  struct sigaction clearing {};
  clearing.sa_handler = clearBarAndEnd;
  sigemptyset(&clearing.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &before_[i]);
    // A signal the caller ignores (nohup) stays ignored.
    if (before_[i].sa_handler != SIG_IGN) ::sigaction(kEndingSignals[i], &clearing, nullptr);
  }
}

std::string progressLine(const ScanFigures& f, std::size_t width) {
  const double rate = f.seconds > 0 ? static_cast<double>(f.bytes) / f.seconds / kMegabyte : 0;
  const std::string figures = " " + std::to_string(f.files) + "/" + std::to_string(f.totalFiles) +
                              " files  " +
                              formatted("%.1f/%.1f MB", static_cast<double>(f.bytes) / kMegabyte,
                                        static_cast<double>(f.totalBytes) / kMegabyte) +
                              formatted("  %.1f MB/s  ", rate) + timeLeft(f);
  // The 2 is for the brackets. Figures of 50 characters need a width of 62 for a bar; at 61 they
  // stand alone, cut to the width if need be.
  if (figures.size() + kNarrowestBar + 2 > width) return figures.substr(0, width);
  const std::size_t bar = width - figures.size() - 2;
  const double part =
      f.totalBytes > 0   ? static_cast<double>(f.bytes) / static_cast<double>(f.totalBytes)
      : f.totalFiles > 0 ? static_cast<double>(f.files) / static_cast<double>(f.totalFiles)
                         : 1.0;
  // Rounds down, so 99% of 20 cells fills 19. The cap keeps the subtraction below from wrapping if
  // more bytes are read than were planned.
  const auto filled = std::min(bar, static_cast<std::size_t>(part * static_cast<double>(bar)));
  return "[" + std::string(filled, '#') + std::string(bar - filled, '.') + "]" + figures;
}

TerminalProgress::~TerminalProgress() {
  // The line goes, so that the summary stands alone.
  if (shown_) terminal_ << "\r\x1b[K" << std::flush;
  // Lowered only after the line is cleared, so a signal in between still finds the flag set.
  barShown = 0;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &before_[i], nullptr);
  }
}

void TerminalProgress::planned(std::uint64_t files, std::uint64_t bytes) {
  figures_.totalFiles = files;
  figures_.totalBytes = bytes;
  // Restarts the clock, so that time spent planning does not lower the rate.
  start_ = Clock::now();
}

void TerminalProgress::advanced(std::uint64_t files, std::uint64_t bytes) {
  // The counts are totals so far, not increments.
  figures_.files = files;
  figures_.bytes = bytes;
  const Clock::time_point now = Clock::now();
  if (now - drawn_ < kRedraw) return;
  drawn_ = now;
  figures_.seconds = std::chrono::duration<double>(now - start_).count();
  // One column stays free so the cursor does not wrap; the erase removes the tail of a longer
  // earlier line. The width must be at least 1.
  terminal_ << '\r' << progressLine(figures_, width_ - 1) << "\x1b[K" << std::flush;
  shown_ = true;
  barShown = 1;
}

std::size_t terminalWidthOf(const std::ostream& stream) {
  constexpr std::size_t kUsualWidth = 80;
  if (&stream != &std::cerr || ::isatty(STDERR_FILENO) == 0) return 0;
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kUsualWidth;
  return size.ws_col;
}

}  // namespace zem
