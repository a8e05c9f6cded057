/*
 * Checks what the printer asks of lp and how it turns the outcome of that run into a status and a
 * reason. A fake runner takes the place of starting programs: it records the requests it gets and
 * hands back the result given to answer. The first test reads the recorded request, the second
 * feeds in one result after another.
 */
#include "system/lp_printer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "testing/fake_runner.h"

namespace zem {
namespace {

TEST(LpPrinterTest, PageGoesToLpDashSOnItsInput) {
  test::FakeRunner runner;
  LpPrinter printer(runner);
  int asked = 0;
  const std::string page = "line\r\n\f\r\n";
  EXPECT_EQ(printer.print(page, [&asked] { return ++asked < 5; }).status, PrintStatus::Printed);
  ASSERT_EQ(runner.requests().size(), 1u);
  const ProgramRequest& request = runner.requests()[0];
  EXPECT_EQ(request.program, "lp");
  EXPECT_EQ(request.arguments, std::vector<std::string>{"-s"});
  EXPECT_EQ(request.input, page);
  // The destination and the scheduler come from the user's own environment.
  EXPECT_TRUE(request.inheritEnvironment);
  EXPECT_TRUE(request.environment.empty());
  // How long to wait is the caller's to say, through keepWaiting.
  EXPECT_FALSE(request.timeoutSeconds);
  // The count reaches 1 through the call made here, which shows that the request carries the
  // caller's own function and that print had not called it before.
  ASSERT_TRUE(request.keepWaiting);
  EXPECT_TRUE(request.keepWaiting());
  EXPECT_EQ(asked, 1);
}

// Builds a run's result. The exit status is empty where lp did not end by itself; a signal or a
// start error is set afterwards by the caller.
ProgramResult ran(RunFailure failure, std::optional<int> exitStatus, std::string errors = {}) {
  ProgramResult result;
  result.failure = failure;
  result.exitStatus = exitStatus;
  result.errors = std::move(errors);
  return result;
}

TEST(LpPrinterTest, WhatLpSaysIsTheReason) {
  ProgramResult killed = ran(RunFailure::None, std::nullopt);
  killed.signal = SIGKILL;
  ProgramResult denied = ran(RunFailure::CouldNotStart, std::nullopt);
  denied.error = EACCES;
  // The order of the reasons matters: lp's own words win over the input it left unread, and the
  // fixed texts serve when it said nothing. Unread input is a failure even with status 0, while a
  // warning with status 0 is dropped. A stopped or timed out run carries no reason.
  const struct {
    const char* what;
    ProgramResult result;
    PrintStatus status;
    std::string reason;
  } cases[] = {
      {"taken, with a warning", ran(RunFailure::None, 0, "lp: warning\n"), PrintStatus::Printed,
       ""},
      {"no destination",
       ran(RunFailure::InputNotTaken, 1, "lp: Error - no default destination available.\n"),
       PrintStatus::Failed, "lp: Error - no default destination available."},
      {"first line with text, trimmed",
       ran(RunFailure::None, 1, "\n \t\n  lp: the scheduler is not running  \r\nmore\n"),
       PrintStatus::Failed, "lp: the scheduler is not running"},
      {"no last line end", ran(RunFailure::None, 1, "lp: busy"), PrintStatus::Failed, "lp: busy"},
      {"UTF-8 as the screen shows it",
       ran(RunFailure::None, 1, "lp: Fehler \u2013 verf\u00fcgbar\n"), PrintStatus::Failed,
       "lp: Fehler ? verf\x81gbar"},
      {"silent refusal", ran(RunFailure::None, 2), PrintStatus::Failed, "lp ended with status 2"},
      {"killed", killed, PrintStatus::Failed, "lp was ended by signal 9"},
      {"left the page unread", ran(RunFailure::InputNotTaken, 0), PrintStatus::Failed,
       "lp did not take the whole page"},
      {"missing", ran(RunFailure::NotFound, std::nullopt), PrintStatus::Failed,
       "lp not found (install cups-client)"},
      {"not runnable", denied, PrintStatus::Failed, "lp could not be started: Permission denied"},
      {"stopped", ran(RunFailure::Cancelled, std::nullopt), PrintStatus::Stopped, ""},
      {"too slow", ran(RunFailure::TimedOut, std::nullopt), PrintStatus::Stopped, ""},
  };
  for (const auto& c : cases) {
    // A fresh runner for each case, so that no earlier answer or request carries over.
    test::FakeRunner runner;
    runner.answer(c.result);
    LpPrinter printer(runner);
    const PrintResult result = printer.print("page", [] { return true; });
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.reason, c.reason) << c.what;
  }
}

}  // namespace
}  // namespace zem
