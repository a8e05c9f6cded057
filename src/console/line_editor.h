#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

class Screen;

/// The answer being typed and its echo: characters written at the cursor, taken back off the
/// screen across wrapped and scrolled rows.
class LineEditor {
 public:
  LineEditor(Screen& screen, std::size_t maxLength) : screen_(screen), maxLength_(maxLength) {}

  const std::string& text() const { return text_; }
  /// Echoes the character and adds it to the answer; nothing once the answer is at its longest.
  void type(std::uint8_t ch);
  /// Takes the last character off the answer and its echo off the screen.
  void erase();
  /// Makes the answer the text (cut at the longest answer), erasing only as far back as the
  /// two differ.
  void replaceWith(std::string_view text);

 private:
  struct Echoed {
    int row;
    int column;
    std::uint64_t scrolls;  ///< the screen's scroll count when it was written
  };
  Screen& screen_;
  std::size_t maxLength_;
  std::string text_;
  std::vector<Echoed> echoed_;
};

}  // namespace zem
