/*
 * Checks the progress bar of a scan, from its text to its drawing and removal. progressLine makes
 * the line from figures and a width, and TerminalProgress draws it over itself with a carriage
 * return and clears it when it is destroyed. The signal tests run in child processes, because
 * there the program has to die.
 */
#include "cli/scan_progress.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sstream>

namespace zem {
namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;

TEST(ScanProgress, TheLineShowsFilesMegabytesRateAndTimeLeftInItsWidth) {
  const struct {
    ScanFigures figures;
    std::size_t width;
    std::string line;
  } cases[] = {
      {{400, 800, 15 * kMegabyte, 30 * kMegabyte, 1.5},
       90,
       "[###################...................] 400/800 files  15.0/30.0 MB  10.0 MB/s  0:02 "
       "left"},
      // Too early for a promise; too narrow for a bar.
      {{1, 800, kMegabyte, 30 * kMegabyte, 0.1}, 40, " 1/800 files  1.0/30.0 MB  10.0 MB/s  --"},
      {{0, 0, 0, 0, 0}, 60, "[##############] 0/0 files  0.0/0.0 MB  0.0 MB/s  --:-- left"},
      {{80, 80, 600 * kMegabyte, 600 * kMegabyte, 61},
       80,
       "[#############################] 80/80 files  600.0/600.0 MB  9.8 MB/s  0:00 left"},
  };
  for (const auto& c : cases) {
    const std::string line = progressLine(c.figures, c.width);
    EXPECT_LE(line.size(), c.width);
    EXPECT_EQ(line, c.line);
  }
}

TEST(ScanProgress, DrawsInPlaceAtMostTenTimesASecondAndClearsItsLine) {
  std::ostringstream terminal;
  {
    TerminalProgress progress(terminal, 70);
    progress.planned(10, 10 * kMegabyte);
    EXPECT_EQ(terminal.str(), "");
    progress.advanced(1, kMegabyte);
    const std::string first = terminal.str();
    EXPECT_EQ(first.front(), '\r');
    EXPECT_NE(first.find(" 1/10 files  1.0/10.0 MB"), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 3), "\x1b[K");
    // Follows the first drawing at once, within the same tenth of a second, so nothing new may be
    // written.
    progress.advanced(2, 2 * kMegabyte);
    EXPECT_EQ(terminal.str(), first);
  }
  // The inner block has ended, so these last bytes come from the destructor.
  EXPECT_EQ(terminal.str().substr(terminal.str().size() - 4), "\r\x1b[K");
  EXPECT_EQ(terminal.str().find('\n'), std::string::npos);
}

TEST(ScanProgress, NothingIsDrawnWhenStandardErrorIsNoTerminal) {
  std::ostringstream stream;
  EXPECT_EQ(terminalWidthOf(stream), 0U);
}

// Ctrl-C (or another signal that ends the program) while the bar stands clears its line before
// the program ends as the signal ends it; once the bar is gone, nothing more is written.
TEST(ScanProgress, ASignalThatEndsTheScanClearsTheBarsLine) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // The bar goes to std::cerr because the pattern is matched against the child's standard error.
    // KilledBySignal also demands that the signal itself ends the process, not an ordinary exit.
    EXPECT_EXIT(
        {
          TerminalProgress bar(std::cerr, 40);
          bar.planned(2, 100);
          bar.advanced(1, 50);
          std::raise(signal);
        },
        testing::KilledBySignal(signal), " 1/2 files.*\x1b\\[K\r\x1b\\[K$");
  }
  EXPECT_EXIT(
      {
        { TerminalProgress bar(std::cerr, 40); }
        std::cerr << "after";
        std::raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "^after$");
}

}  // namespace
}  // namespace zem
