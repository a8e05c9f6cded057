#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "console/terminal.h"

namespace zem {

/// How a terminal's bytes from 0x80 up are read.
enum class InputCharset {
  Utf8,          ///< UTF-8; a byte that belongs to no well-formed character is dropped
  Utf8OrLatin1,  ///< UTF-8 where well-formed, otherwise each byte is its Latin-1 character
};

/// Turns the bytes a terminal sends into keys. It is fed what the terminal backend reads, with
/// the time it was read; a key whose bytes stop short (a lone Esc against the start of a cursor
/// key's sequence, half a character) is decided once no byte has come for kKeyDelay.
///
/// - Ctrl-C is always Interrupt; CR or LF is Enter, and an LF straight after a CR is the same
///   Enter; DEL or BS is Backspace; Tab is the character '\t'; other control bytes type nothing.
/// - ESC [ (CSI) or ESC O (SS3), parameter and intermediate bytes 0x20 to 0x3F and a final
///   byte 0x40 to 0x7E is one key that types nothing, except the application keypad's SS3
///   digits, signs and Enter, which are those keys. A sequence cut short by a byte that cannot
///   belong to it, or by the delay, types nothing, and that byte is read afresh; cut right after
///   its introducer it is Escape followed by the introducer as typed.
/// - ESC followed by anything else (an Alt chord, `tmux send-keys Escape W`) is Escape, and the
///   byte after it is read afresh.
/// - A character is its code page 437 byte; one that code page 437 lacks types nothing. A byte
///   that breaks a UTF-8 character never swallows the key after it.
class KeyDecoder {
 public:
  /// How long the bytes of one key may be apart, in seconds (the terminal sends them together).
  static constexpr double kKeyDelay = 0.025;

  explicit KeyDecoder(InputCharset charset) : charset_(charset) {}

  /// Decodes bytes read at `now` (seconds on a monotonic clock).
  void feed(std::span<const std::uint8_t> bytes, double now);
  /// Decides a key left unfinished if no byte has come for kKeyDelay by `now`.
  void expire(double now);
  /// When expire will decide the unfinished key, if there is one.
  std::optional<double> deadline() const;
  /// The oldest key decoded and not yet taken.
  std::optional<Key> take();

 private:
  enum class State { Ground, Escape, Introduced, Sequence, Character };

  void feedByte(std::uint8_t byte, double now);
  void ground(std::uint8_t byte, double now);
  void control(std::uint8_t byte, double now);
  void sequence(std::uint8_t byte, double now);
  void character(std::uint8_t byte, double now);
  void startCharacter(std::uint8_t byte);
  void endSequence(std::optional<Key> key);
  void abandonCharacter();
  void type(char32_t ch);
  void push(Key key) { keys_.push_back(key); }

  InputCharset charset_;
  State state_ = State::Ground;
  double lastByte_ = 0;
  std::uint8_t introducer_ = 0;  // '[' or 'O' once State::Introduced
  std::optional<double> crAt_;   // when the last byte was a CR
  // The UTF-8 character being gathered: its bytes so far, how many it needs and the range its
  // second byte must lie in (narrower after E0, ED, F0 and F4).
  std::array<std::uint8_t, 4> held_{};
  int heldCount_ = 0;
  int needed_ = 0;
  std::uint8_t secondLow_ = 0x80;
  std::uint8_t secondHigh_ = 0xBF;
  char32_t code_ = 0;
  std::deque<Key> keys_;
};

}  // namespace zem
