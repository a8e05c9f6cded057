#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/librarian.h"
#include "screen/console.h"
#include "support/session.h"

namespace zem::test {

/// A scripted terminal that keeps a copy of every screen the program shows, so that a test
/// can see messages that a command clears again before it ends.
class RecordingTerminal : public ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  void present(const Screen& screen) override {
    ScriptedTerminal::present(screen);
    shown.push_back(screen);
  }
  std::vector<Screen> shown;
};

/// CommandHarness with a recording terminal: the same store and the same screen set-up.
class RecordingHarness {
 public:
  RecordingHarness() : keys(clock), console(keys, clock, 43), librarian(BankStore::createStore()) {
    console.switchTo43Rows();
    console.setColours(3, 0);
    console.setTextWindow(37, 42);
    console.moveCursor(42, 1);
  }

  template <typename Command>
  Outcome run(Command command) {
    try {
      command(librarian, console);
      return Outcome::Returned;
    } catch (const ScriptEnded&) {
      return Outcome::Waiting;
    }
  }

  const Screen& screen() const { return console.screen(); }
  std::string row(int r) const { return screen().text(r, 1, Screen::kColumns); }

  /// The first screen shown that holds the text on the row; nullptr when none did.
  const Screen* shownWith(int row, std::string_view text) const {
    for (const Screen& screen : keys.shown) {
      if (screen.text(row, 1, Screen::kColumns).find(text) != std::string::npos) return &screen;
    }
    return nullptr;
  }

  FakeClock clock;
  RecordingTerminal keys;
  Console console;
  Librarian librarian;
};

}  // namespace zem::test
