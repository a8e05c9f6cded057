/*
 * Plays a spooler on fake time, where the clock moves only between two questions to keepWaiting;
 * with a busy time of 0 nothing is asked.
 */
#include "testing/fake_printer.h"

namespace zem::test {
namespace {

constexpr double kGiveUpSeconds = 3600;

}  // namespace

PrintResult FakePrinter::print(std::string_view page, const KeepWaiting& keepWaiting) {
  pages_.emplace_back(page);
  const double start = clock_.now();
  while (clock_.now() - start < busySeconds_) {
    // An infinite busy time keeps the loop condition true, so this limit ends the job.
    if (clock_.now() - start >= kGiveUpSeconds) {
      return {PrintStatus::Failed, "the fake spooler was never stopped"};
    }
    ++questions_;
    if (!keepWaiting()) return {PrintStatus::Stopped, {}};
    clock_.advance(kStepSeconds);
  }
  if (!reason_.empty()) return {PrintStatus::Failed, reason_};
  return {PrintStatus::Printed, {}};
}

}  // namespace zem::test
