#pragma once

#include <cstdint>
#include <optional>

namespace zem {

class Screen;

/// One key press as the program sees it.
struct Key {
  enum class Kind {
    Char,  ///< a character, as its code page 437 byte
    Enter,
    Backspace,
    Interrupt,  ///< Ctrl-C
    Escape,     ///< Esc alone, not the start of another key's sequence
    Other,      ///< arrows, function keys and other keys that type nothing
  };
  Kind kind = Kind::Other;
  std::uint8_t ch = 0;

  static Key character(std::uint8_t c) { return Key{Kind::Char, c}; }
  bool operator==(const Key&) const = default;
};

/// Where the virtual screen is shown and where keys come from.
class Terminal {
 public:
  virtual ~Terminal() = default;
  /// Shows the screen as it stands now.
  virtual void present(const Screen& screen) = 0;
  /// Shows the screen from a busy loop: a terminal may skip a frame to keep to its frame rate,
  /// as long as the next present or the next read that waits shows what it skipped.
  virtual void presentPaced(const Screen& screen) { present(screen); }
  /// Blocks until a key comes or the timeout (seconds) has passed; no timeout waits for ever.
  virtual std::optional<Key> readKey(std::optional<double> timeout) = 0;
  /// The terminal's audible signal.
  virtual void beep() = 0;
  /// Rows of the terminal as found, for the screen the program starts with.
  virtual int rows() const = 0;
};

}  // namespace zem
