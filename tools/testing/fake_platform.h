#pragma once

#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace zem::test {

/// Thrown when the program waits for a key and the script has none left: the test then
/// reads the screen and the store.
struct ScriptEnded {};

/// A clock that moves only when the program waits.
class FakeClock : public Clock {
 public:
  double monotonicSeconds() override { return now_; }
  double secondsSinceMidnight() override { return 36000.0 + now_; }
  void advance(double seconds) { now_ += seconds; }
  double now() const { return now_; }

 private:
  double now_ = 0.0;
};

/// Keys from a script. A key marked "during a delay" arrives while the program pauses; the
/// others arrive when the program blocks waiting for a key.
class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal(FakeClock& clock, int rows = 43) : clock_(clock), rows_(rows) {}

  /// Each character typed, then Enter.
  void typeLine(std::string_view text);
  /// Each character typed, no Enter.
  void type(std::string_view text);
  void press(Key key, bool duringDelay = false);
  /// A key that types nothing (a function key): it ends waits and nothing else.
  void pressOther(bool duringDelay = false) { press(Key{Key::Kind::Other, 0}, duringDelay); }
  void pressEnter() { press(Key{Key::Kind::Enter, 0}); }
  /// Drops the keys the program has not taken yet.
  void clearScript() { script_.clear(); }

  void present(const Screen& screen) override;
  std::optional<Key> readKey(std::optional<double> timeout) override;
  void beep() override { ++beeps_; }
  int rows() const override { return rows_; }

  /// From now on keep a copy of every screen shown, for messages a command clears again.
  void recordScreens() { recording_ = true; }
  /// The first screen shown (while recording) that holds the text on the row; nullptr if none.
  const Screen* shownWith(int row, std::string_view text) const;

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  bool scriptEmpty() const { return script_.empty(); }

 private:
  struct Scripted {
    Key key;
    bool duringDelay;
  };
  FakeClock& clock_;
  int rows_;
  std::deque<Scripted> script_;
  int beeps_ = 0;
  int presents_ = 0;
  bool recording_ = false;
  std::vector<Screen> shown_;
};

}  // namespace zem::test
