#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zem {

/// What one read from the terminal, after poll reported it (revents), came to.
enum class ReadOutcome {
  Bytes,   ///< bytes to decode
  Retry,   ///< nothing yet (a signal broke the read); wait again
  HungUp,  ///< the terminal is gone: end of input, EIO, or an error that would only repeat
};

/// Tells a read's result (count, and errno when it is negative) apart.
ReadOutcome readOutcome(short revents, long count, int error);

/// Waits for the bytes a terminal sends and for the news that it changed size, blocking in poll:
/// an idle program uses no processor time, and a vanished terminal is reported, not spun on.
class TtyInput {
 public:
  enum class Event {
    Bytes,    ///< bytes() holds what was read
    Resized,  ///< the terminal changed size
    Nothing,  ///< the time is up, or a signal broke the wait
    HungUp,   ///< the terminal is gone
  };

  /// Reads the terminal at ttyFd; resizeFd becomes readable when the terminal changes size.
  TtyInput(int ttyFd, int resizeFd) : tty_(ttyFd), resize_(resizeFd) {}

  /// Waits up to the milliseconds given (-1: for ever).
  Event wait(int milliseconds);
  /// The bytes of the last Bytes event.
  std::span<const std::uint8_t> bytes() const { return {buffer_.data(), count_}; }

 private:
  int tty_;
  int resize_;
  std::array<std::uint8_t, 256> buffer_{};
  std::size_t count_ = 0;
};

}  // namespace zem
