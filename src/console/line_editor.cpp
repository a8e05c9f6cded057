#include "console/line_editor.h"

#include <algorithm>

#include "console/screen.h"

namespace zem {

void LineEditor::type(std::uint8_t ch) {
  if (text_.size() >= maxLength_) return;
  screen_.writeChar(ch);
  text_ += static_cast<char>(ch);
  echoed_.push_back({screen_.cursorRow(), screen_.cursorColumn() - 1, screen_.scrollCount()});
}

void LineEditor::erase() {
  if (text_.empty()) return;
  const Echoed last = echoed_.back();
  // Rows that scrolled up since the character was written move its echo up as well; an echo
  // scrolled off the window is gone already.
  const int row = last.row - static_cast<int>(screen_.scrollCount() - last.scrolls);
  text_.pop_back();
  echoed_.pop_back();
  if (row >= 1) {
    screen_.moveCursor(row, last.column);
    screen_.writeChar(' ');
    screen_.moveCursor(row, last.column);
  }
}

void LineEditor::replaceWith(std::string_view text) {
  text = text.substr(0, maxLength_);
  const auto differ = std::mismatch(text_.begin(), text_.end(), text.begin(), text.end());
  const auto kept = static_cast<std::size_t>(differ.first - text_.begin());
  while (text_.size() > kept) erase();
  for (char c : text.substr(kept)) type(static_cast<std::uint8_t>(c));
}

}  // namespace zem
