#pragma once

#include <cstdint>
#include <string>

#include "console/clock.h"

namespace zem {

/// The system's clocks.
class RealClock : public Clock {
 public:
  double monotonicSeconds() override;
  double secondsSinceMidnight() override;
};

/// Seconds since 1970-01-01 UTC, now.
std::int64_t secondsSinceEpoch();

/// A moment as local date and time to the minute, "2026-12-30 14:05"; "?" when the system
/// cannot say.
std::string localDateAndTime(std::int64_t secondsSinceEpoch);

}  // namespace zem
