#pragma once

namespace zem {

/// Time as the program needs it: a monotonic clock for pauses, the time of day for seeds.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds on a clock that never goes back; pauses measure with it.
  virtual double monotonicSeconds() = 0;
  /// Seconds since midnight with a fractional part.
  virtual double secondsSinceMidnight() = 0;
};

}  // namespace zem
