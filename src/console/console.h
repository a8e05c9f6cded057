#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "text/name_completion.h"

namespace zem {

/// Ctrl-C at a prompt or key wait: the command at hand is abandoned.
struct Interrupted {};

/// Esc at an answer: the question is left unanswered and the command at hand abandoned.
struct Cancelled {};

/// The text window below the grid, where the menu, the commands' questions and the exit
/// question stand; row 43 below it is the status row.
inline constexpr int kTextWindowTop = 37;
inline constexpr int kTextWindowBottom = 42;

/// Completes the text typed so far when Tab is pressed at an answer.
using Completer = std::function<Completion(std::string_view typed)>;

/// The screen, the keyboard, the clock and the printer together, with the prompt and message
/// primitives that every dialogue is written in.
class Console {
 public:
  static constexpr std::size_t kMaxAnswerLength = 255;

  Console(Terminal& terminal, Clock& clock, Printer& printer, int rows);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Clock& clock() { return clock_; }
  /// The "lpt1:" device that Print Bank sends its page to.
  Printer& printer() { return printer_; }

  // The screen operations, as every dialogue uses them.
  void clearScreen() { screen_.clearScreen(); }
  void clearTextWindow() { screen_.clearTextWindow(); }
  void setTextWindow(int top, int bottom) { screen_.setTextWindow(top, bottom); }
  void setWholeScreenWindow() { screen_.setWholeScreenWindow(); }
  void moveCursor(int row, int column) { screen_.moveCursor(row, column); }
  void moveCursor(int column) { screen_.moveCursor(column); }
  int cursorRow() const { return screen_.cursorRow(); }
  void setColours(Colour foreground, Colour background, Blink blink = Blink::Off) {
    screen_.setColours(foreground, background, blink);
  }
  void writeText(std::string_view text) { screen_.writeText(text); }
  void writeLine(std::string_view text = {}) { screen_.writeLine(text); }

  /// Writes a line of its own on row 43, below the text window, in grey on black, leaving the
  /// cursor, the colours and the text window as they were; nothing on a shorter screen.
  void writeStatusLine(std::string_view text);

  /// Clears, resets the colours and makes the screen 80 by 43, all of it the text window.
  void switchTo43Rows();

  /// Writes the prompt (and "? " when asked), then reads one accepted text answer; with a
  /// completer, Tab completes what is typed and shows the candidates on row 43.
  std::string readText(std::string_view prompt, bool questionMark,
                       const Completer& complete = nullptr);
  /// Writes the prompt (and "? " when asked), then reads one accepted number answer.
  float readNumber(std::string_view prompt, bool questionMark);
  /// As readNumber, but nothing for an answer left empty (Enter alone, or blanks).
  std::optional<float> readNumberOrNothing(std::string_view prompt, bool questionMark);

  /// The text centred on the cursor's row, then a line end.
  void showCentred(std::string_view text);
  /// A centred prompt with its answer typed two columns after its last character.
  float askNumber(std::string_view prompt);
  std::string askText(std::string_view prompt);

  /// "Press Any Key to Continue..." on the cursor's row until a key is taken.
  void pressAnyKey();
  /// Waits for a key pressed from now on, and leaves that key waiting.
  void waitForKey();
  /// Waits for a key pressed from now on, and takes it: the next reading never sees it.
  void waitForKeyAndTake();
  /// Takes a waiting key, if any, without waiting.
  std::optional<Key> pollKey();
  /// Takes the keys typed so far without waiting: true at a Ctrl-C; the others wait for the
  /// next readers, in the order typed.
  bool interruptTyped();
  void delaySeconds(double seconds);
  int randomInRange(int lo, int hi);
  void beep() { terminal_.beep(); }

  /// Shows the screen now, before work that keeps the program from waiting for keys (a long
  /// sort, an outside program); waits do it themselves.
  void present() { terminal_.present(screen_); }

 private:
  Key nextKey();
  Key nextFreshKey();
  std::string readLine(const Completer& complete);
  template <typename Parse>
  auto readAnswer(std::string_view prompt, bool questionMark, Parse parse,
                  const Completer& complete);
  void moveToAnswerField(std::string_view prompt);

  Terminal& terminal_;
  Clock& clock_;
  Printer& printer_;
  Screen screen_;
  std::deque<Key> waiting_;
};

}  // namespace zem
