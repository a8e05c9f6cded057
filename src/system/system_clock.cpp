/*
 * Reads the steady clock for measuring spans and the system clock for dates and the time of day,
 * which are given in local time.
 */
#include "system/system_clock.h"

#include <chrono>
#include <ctime>

namespace zem {

double RealClock::monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::secondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Measured from the same t that was broken down, so whole seconds and fraction fit together:
  // 01:02:03.25 gives 3723.25.
  const double fraction = duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

std::int64_t secondsSinceEpoch() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string localDateAndTime(std::int64_t secondsSinceEpoch) {
  const auto t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  char text[32];
  // After strftime returns 0 the buffer's contents are unspecified, so they must not be returned.
  if (localtime_r(&t, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) {
    return "?";
  }
  return text;
}

}  // namespace zem
