/*
 * Decodes terminal bytes one at a time with a state machine whose state, partial character and
 * queue of finished keys outlive a feed call, so a key may be split across reads. A byte first
 * lets expire settle a key gone stale, then goes to the handler of the current state; one that
 * breaks a sequence or character ends it and is read again by ground. Finished keys wait in order
 * for take. The caller must also call expire once the deadline passes, since a lone Esc is
 * otherwise settled only by the next byte.
 */
#include "console/key_decoder.h"

#include "text/cp437.h"

namespace zem {
namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kReturn = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;

bool isFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

bool isParameterOrIntermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

// The keys of the numeric keypad in application mode (ESC O and one of these): digits, signs
// and Enter, as the keypad is labelled.
std::optional<Key> keypadKey(std::uint8_t final) {
  if (final == 'M') return Key{Key::Kind::Enter, 0};
  if (final == 'X') return Key::character('=');
  // The digits run in step with the letters: 't' is four past 'p' and gives '4'.
  if (final >= 'p' && final <= 'y')
    return Key::character(static_cast<std::uint8_t>('0' + final - 'p'));
  constexpr char kSigns[] = "*+,-./";  // ESC O j to ESC O o
  if (final >= 'j' && final <= 'o') return Key::character(kSigns[final - 'j']);
  return std::nullopt;
}

}  // namespace

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, double now) {
  for (const std::uint8_t byte : bytes) feedByte(byte, now);
}

void KeyDecoder::feedByte(std::uint8_t byte, double now) {
  // Must come before lastByte_ moves: with an Esc at 1.000 and a '[' at 1.030 the gap exceeds
  // 0.025, so the Esc becomes a key of its own and the '[' is typed.
  expire(now);
  lastByte_ = now;
  // Terminals that send CR LF for Enter, and text pasted from DOS, give one Enter per line.
  const bool secondHalfOfEnter = byte == kLineFeed && crAt_ && now < *crAt_ + kKeyDelay;
  // Forgotten at the very next byte, so CR LF LF gives two Enters, not one.
  crAt_.reset();
  if (secondHalfOfEnter) return;
  switch (state_) {
    case State::Ground:
      ground(byte, now);
      break;
    case State::Escape:
      // Set before the byte is read again, because ground leaves the state alone unless the byte
      // starts something: after ESC ESC one Escape is queued and the second is still pending.
      state_ = State::Ground;
      if (byte == '[' || byte == 'O') {
        state_ = State::Introduced;
        introducer_ = byte;
      } else {
        push(Key{Key::Kind::Escape, 0});
        ground(byte, now);
      }
      break;
    case State::Introduced:
    case State::Sequence:
      sequence(byte, now);
      break;
    case State::Character:
      character(byte, now);
      break;
  }
}

void KeyDecoder::ground(std::uint8_t byte, double now) {
  if (byte == kEscape) {
    state_ = State::Escape;
  } else if (byte < 0x20 || byte == kDelete) {
    control(byte, now);
  } else if (byte < 0x80) {
    push(Key::character(byte));
  } else {
    startCharacter(byte);
  }
}

void KeyDecoder::control(std::uint8_t byte, double now) {
  switch (byte) {
    case kCtrlC:
      push(Key{Key::Kind::Interrupt, 0});
      break;
    case kReturn:
      crAt_ = now;
      push(Key{Key::Kind::Enter, 0});
      break;
    case kLineFeed:
      push(Key{Key::Kind::Enter, 0});
      break;
    case kBackspace:
    case kDelete:
      push(Key{Key::Kind::Backspace, 0});
      break;
    case kTab:
      push(Key::character(kTab));
      break;
    default:
      push(Key{});
      break;
  }
}

void KeyDecoder::sequence(std::uint8_t byte, double now) {
  // Only the byte straight after ESC O is looked up as a keypad key; in ESC O 2 p the state is
  // already Sequence, and the 'p' merely ends it with an empty key.
  if (state_ == State::Introduced && introducer_ == 'O') {
    if (auto key = keypadKey(byte)) {
      endSequence(key);
      return;
    }
  }
  if (isFinal(byte)) {
    endSequence(Key{});
  } else if (isParameterOrIntermediate(byte)) {
    state_ = State::Sequence;
  } else {
    endSequence(std::nullopt);
    ground(byte, now);
  }
}

// The sequence is over: with the key it made, or with nothing when it was cut short.
void KeyDecoder::endSequence(std::optional<Key> key) {
  if (key) {
    push(*key);
  } else if (state_ == State::Introduced) {
    // Alt and '[' arrives as these two bytes and nothing more, so both are given back. The test
    // needs the state as it was, which is why Ground is set last.
    push(Key{Key::Kind::Escape, 0});
    push(Key::character(introducer_));
  } else {
    push(Key{});
  }
  state_ = State::Ground;
}

void KeyDecoder::startCharacter(std::uint8_t byte) {
  secondLow_ = 0x80;
  secondHigh_ = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 2;
    code_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 3;
    code_ = byte & 0x0F;
    // No overlong forms and no UTF-16 surrogates.
    if (byte == 0xE0) secondLow_ = 0xA0;
    if (byte == 0xED) secondHigh_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 4;
    code_ = byte & 0x07;
    // No overlong forms and nothing above U+10FFFF.
    if (byte == 0xF0) secondLow_ = 0x90;
    if (byte == 0xF4) secondHigh_ = 0x8F;
  } else {
    // Latin-1 values equal Unicode code points, so the byte can be passed on as it is: F7 is
    // U+00F7.
    if (charset_ == InputCharset::Utf8OrLatin1) type(byte);
    return;
  }
  held_[0] = byte;
  heldCount_ = 1;
  state_ = State::Character;
}

void KeyDecoder::character(std::uint8_t byte, double now) {
  // The narrowed range holds for the second byte only: E0 80 is refused at once, while later bytes
  // may be anything from 80 to BF.
  const std::uint8_t low = heldCount_ == 1 ? secondLow_ : 0x80;
  const std::uint8_t high = heldCount_ == 1 ? secondHigh_ : 0xBF;
  if (byte < low || byte > high) {
    abandonCharacter();
    ground(byte, now);
    return;
  }
  held_[heldCount_++] = byte;
  // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC, the
  // euro sign.
  code_ = (code_ << 6) | (byte & 0x3F);
  if (heldCount_ == needed_) {
    heldCount_ = 0;
    state_ = State::Ground;
    type(code_);
  }
}

// A character broken off: its bytes are dropped, or outside a UTF-8 locale read as Latin-1.
void KeyDecoder::abandonCharacter() {
  if (charset_ == InputCharset::Utf8OrLatin1) {
    for (int i = 0; i < heldCount_; ++i) type(held_[i]);
  }
  heldCount_ = 0;
  state_ = State::Ground;
}

void KeyDecoder::type(char32_t ch) {
  if (auto byte = unicodeToCp437(ch)) push(Key::character(*byte));
}

void KeyDecoder::expire(double now) {
  // A gap of exactly kKeyDelay already counts as over, in step with deadline, so a caller that
  // wakes at that moment finds the key decided.
  if (state_ == State::Ground || now < lastByte_ + kKeyDelay) return;
  switch (state_) {
    case State::Escape:
      push(Key{Key::Kind::Escape, 0});
      break;
    case State::Introduced:
    case State::Sequence:
      endSequence(std::nullopt);
      break;
    case State::Character:
      abandonCharacter();
      break;
    case State::Ground:
      break;
  }
  state_ = State::Ground;
}

std::optional<double> KeyDecoder::deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByte_ + kKeyDelay;
}

std::optional<Key> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace zem
