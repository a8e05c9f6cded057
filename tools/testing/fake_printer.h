#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"
#include "testing/fake_platform.h"

namespace zem::test {

/// A spooler that keeps every page it is given. It is busy for a while of fake time with each
/// page, asking keepWaiting at every step, then takes the page or fails with the reason set.
class FakePrinter : public Printer {
 public:
  /// How far the fake clock moves between two questions to keepWaiting.
  static constexpr double kStepSeconds = 0.05;
  /// Busy for ever: only keepWaiting ends the job (a test that never stops it fails, after an
  /// hour of fake time, rather than hangs).
  static constexpr double kNeverDone = std::numeric_limits<double>::infinity();

  explicit FakePrinter(FakeClock& clock) : clock_(clock) {}

  /// Each page from now on keeps the spooler busy this long.
  void takeSeconds(double seconds) { busySeconds_ = seconds; }
  /// Each page from now on fails with this reason once the spooler is done with it.
  void failWith(std::string reason) { reason_ = std::move(reason); }

  PrintResult print(std::string_view page, const KeepWaiting& keepWaiting) override;

  /// Every page sent, stopped and failed ones too.
  const std::vector<std::string>& pages() const { return pages_; }
  /// How often keepWaiting was asked.
  int questions() const { return questions_; }

 private:
  FakeClock& clock_;
  double busySeconds_ = 0;
  std::string reason_;
  std::vector<std::string> pages_;
  int questions_ = 0;
};

}  // namespace zem::test
