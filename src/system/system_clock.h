#pragma once

#include "console/clock.h"

namespace zem {

/// The system's clocks.
class RealClock : public Clock {
 public:
  double monotonicSeconds() override;
  double secondsSinceMidnight() override;
};

}  // namespace zem
