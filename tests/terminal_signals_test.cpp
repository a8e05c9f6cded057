/*
 * Raises signals while TerminalSignals is in force and checks how the process ends and what ran
 * before that. The ending cases are death tests: each runs in a child process whose stderr must
 * show the clean-up line and then the restore line, unless the signal was to stay ignored. The
 * last two tests stay in the test's own process and cover the resize signal and the return of the
 * former handlers.
 */
#include "console/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <stdexcept>

namespace zem {
namespace {

// The order in which the program's clean-up and the terminal's restore ran shows on stderr.
void noteCleanUp() noexcept {
  // write may be called from a signal handler; printf and the streams may not.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, "clean-up\n", 9);
}
void noteRestore() noexcept {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, "restore\n", 8);
}
// Searched for as a pattern in the child's stderr, so it fixes the order and lets nothing come
// between the two lines.
constexpr const char* kBothInOrder = "clean-up\nrestore\n";

// Returns only if the signal did not end the process. A death test then fails, unless its caller
// exits with a status of its own.
void raiseWhileTaken(int signal) {
  TerminalSignals signals(noteCleanUp, noteRestore);
  raise(signal);
}

TEST(TerminalSignalsDeathTest, TermAndHupEndWithTheirStatus) {
  // The statuses are 128 plus the signal number: 128 + 15 = 143 and 128 + 1 = 129.
  EXPECT_EXIT(raiseWhileTaken(SIGTERM), ::testing::ExitedWithCode(143), kBothInOrder);
  EXPECT_EXIT(raiseWhileTaken(SIGHUP), ::testing::ExitedWithCode(129), kBothInOrder);
}

TEST(TerminalSignalsDeathTest, HupEndsTheProgramEvenIfTheParentBlockedAndIgnoredIt) {
  const auto blockedAndIgnored = [] {
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    sigprocmask(SIG_BLOCK, &hup, nullptr);
    std::signal(SIGHUP, SIG_IGN);
    raiseWhileTaken(SIGHUP);
    // Reached only if the signal stayed blocked or ignored; 0 cannot be taken for the expected
    // 129.
    _exit(0);
  };
  EXPECT_EXIT(blockedAndIgnored(), ::testing::ExitedWithCode(129), kBothInOrder);
}

TEST(TerminalSignalsDeathTest, OtherEndingSignalsEndTheProgramAsTheyWouldHave) {
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGINT, SIGQUIT,
                           SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ}) {
    EXPECT_EXIT(raiseWhileTaken(signal), ::testing::KilledBySignal(signal), kBothInOrder)
        << strsignal(signal);
  }
}

// A job started in the background has Ctrl-C of its shell ignored, and keeps it so.
TEST(TerminalSignalsDeathTest, InterruptIgnoredByTheParentStaysIgnored) {
  const auto ignored = [] {
    std::signal(SIGINT, SIG_IGN);
    raiseWhileTaken(SIGINT);
    _exit(7);
  };
  // Status 7 shows that the program ran on after the signal. The empty pattern accepts any stderr.
  EXPECT_EXIT(ignored(), ::testing::ExitedWithCode(7), "");
}

// Recurses until the stack is used up. The volatile frame has to exist at each level, and adding
// frame[0] after the call keeps it from becoming a tail call. At 512 bytes or more a level, a
// stack of 8 MiB lasts at most 16384 levels, long before the depth could turn negative.
int deeper(volatile int* depth) {
  volatile char frame[512] = {};
  *depth = *depth + 1;
  if (*depth < 0) return 0;
  return deeper(depth) + frame[0];
}

TEST(TerminalSignalsDeathTest, StackOverflowGivesTheTerminalBack) {
  const auto overflow = [] {
    TerminalSignals signals(noteCleanUp, noteRestore);
    volatile int depth = 0;
    deeper(&depth);
  };
  // No room is left on the normal stack at this point, so the handler can print these lines only
  // from an alternate one.
  EXPECT_EXIT(overflow(), ::testing::KilledBySignal(SIGSEGV), kBothInOrder);
}

TEST(TerminalSignalsDeathTest, UncaughtExceptionGivesTheTerminalBackBeforeItsReport) {
  const auto uncaught = [] {
    TerminalSignals signals(noteCleanUp, noteRestore);
    std::terminate();
  };
  EXPECT_EXIT(uncaught(), ::testing::KilledBySignal(SIGABRT), kBothInOrder);
}

TEST(TerminalSignalsDeathTest, HangUpEndsAsSighupDoes) {
  const auto hangUp = [] {
    TerminalSignals signals(noteCleanUp, noteRestore);
    TerminalSignals::endAsHangUp();
  };
  EXPECT_EXIT(hangUp(), ::testing::ExitedWithCode(129), kBothInOrder);
}

TEST(TerminalSignalsTest, ResizeMakesTheFdReadable) {
  TerminalSignals signals(nullptr, noteRestore);
  pollfd resize{signals.resizeFd(), POLLIN, 0};
  // A timeout of 0 only looks. raise returns after the handler has run, so the second look needs
  // no wait either.
  EXPECT_EQ(poll(&resize, 1, 0), 0);
  raise(SIGWINCH);
  EXPECT_EQ(poll(&resize, 1, 0), 1);
}

TEST(TerminalSignalsTest, OneAtATimeAndHandlersPutBackAfterwards) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    TerminalSignals signals(nullptr, noteRestore);
    EXPECT_THROW(TerminalSignals(nullptr, noteRestore), std::logic_error);
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // Once the first object is gone, another may be made; the refused one has left nothing behind
  // that prevents it.
  EXPECT_NO_THROW(TerminalSignals(nullptr, noteRestore));
}

}  // namespace
}  // namespace zem
