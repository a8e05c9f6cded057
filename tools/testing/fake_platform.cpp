/*
 * Feeds scripted keys to code that reads a terminal and keeps the screens it shows; a read with a
 * timeout moves the shared fake clock instead of sleeping.
 */
#include "testing/fake_platform.h"

namespace zem::test {

void ScriptedTerminal::type(std::string_view text) {
  for (char c : text) press(Key::character(static_cast<std::uint8_t>(c)));
}

void ScriptedTerminal::typeLine(std::string_view text) {
  type(text);
  pressEnter();
}

void ScriptedTerminal::present(const Screen& screen) {
  ++presents_;
  if (recording_) shown_.push_back(screen);
}

const Screen* ScriptedTerminal::shownWith(int row, std::string_view text) const {
  for (const Screen& screen : shown_) {
    if (screen.text(row, 1, Screen::kColumns).find(text) != std::string::npos) return &screen;
  }
  return nullptr;
}

void ScriptedTerminal::press(Key key, bool duringDelay) {
  script_.push_back({key, duringDelay});
}

std::optional<Key> ScriptedTerminal::readKey(std::optional<double> timeout) {
  if (timeout) {
    // Only the front key is looked at: an ordinary key there holds back a delay key queued behind
    // it, so the full timeout passes and no key is taken.
    if (!script_.empty() && script_.front().duringDelay) {
      const Key key = script_.front().key;
      script_.pop_front();
      return key;
    }
    clock_.advance(*timeout);
    return std::nullopt;
  }
  if (script_.empty()) throw ScriptEnded{};
  const Key key = script_.front().key;
  script_.pop_front();
  return key;
}

}  // namespace zem::test
