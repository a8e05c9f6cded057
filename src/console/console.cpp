/*
 * Holds the keyboard dialogue over a terminal and draws into a screen buffer that is sent out when
 * the program waits or polls for a key. Keys typed ahead collect in one queue, which nextKey takes
 * from before it asks the terminal, so they are answered in the order typed. The question methods
 * share readAnswer, which reads a line and repeats until its parser accepts it. Ctrl-C leaves
 * these waits as the exception Interrupted, Escape during a line as Cancelled.
 */
#include "console/console.h"

#include <cmath>
#include <cstring>
#include <random>

#include "console/line_editor.h"
#include "text/answer_rules.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kPressAnyKey = "Press Any Key to Continue...";
constexpr std::string_view kRedo = "Redo from start";
constexpr int kStatusRow = 43;

}  // namespace

Console::Console(Terminal& terminal, Clock& clock, Printer& printer, int rows)
    : terminal_(terminal), clock_(clock), printer_(printer), screen_(rows) {}

void Console::switchTo43Rows() {
  screen_.setColours(Colour::LightGrey, Colour::Black);
  screen_.resize(43);
}

// Row 43 may lie outside the text window, so the window is opened to the full screen for the
// write; window, colours and cursor are then put back, the cursor last because the writing moved
// it.
void Console::writeStatusLine(std::string_view text) {
  if (screen_.rows() < kStatusRow) return;
  const int row = screen_.cursorRow();
  const int column = screen_.cursorColumn();
  const int foreground = screen_.foreground();
  const int background = screen_.background();
  const int top = screen_.windowTop();
  const int bottom = screen_.windowBottom();
  screen_.setTextWindow(1, screen_.rows());
  screen_.moveCursor(kStatusRow, 1);
  screen_.setColours(Colour::Grey, Colour::Black);
  std::string line(text.substr(0, Screen::kColumns));
  line.resize(Screen::kColumns, ' ');
  for (char c : line) screen_.writeChar(static_cast<std::uint8_t>(c));
  screen_.setTextWindow(top, bottom);
  screen_.setColours(colourNumbered(foreground), colourNumbered(background),
                     foreground >= 16 ? Blink::On : Blink::Off);
  screen_.restoreCursor(row, column);
}

Key Console::nextKey() {
  Key key;
  if (!waiting_.empty()) {
    key = waiting_.front();
    waiting_.pop_front();
  } else {
    present();
    // readKey may return without a key even when given no time limit.
    while (true) {
      if (auto typed = terminal_.readKey(std::nullopt)) {
        key = *typed;
        break;
      }
    }
  }
  if (key.kind == Key::Kind::Interrupt) throw Interrupted{};
  return key;
}

// Goes through the queue even for a key just read, so that nextKey hands it out and Ctrl-C throws
// here too.
std::optional<Key> Console::pollKey() {
  if (waiting_.empty()) {
    // Polls come in busy loops, which the terminal may show at its own frame rate.
    terminal_.presentPaced(screen_);
    if (auto typed = terminal_.readKey(0.0)) waiting_.push_back(*typed);
  }
  if (waiting_.empty()) return std::nullopt;
  return nextKey();
}

std::string Console::readLine(const Completer& complete) {
  LineEditor editor(screen_, kMaxAnswerLength);
  bool listed = false;
  std::string statusRow;  // what row 43 held before the first list, to give back
  while (true) {
    const Key key = nextKey();
    if (key.kind == Key::Kind::Enter) break;
    if (key.kind == Key::Kind::Escape) throw Cancelled{};
    if (key.kind == Key::Kind::Backspace) {
      editor.erase();
    } else if (complete && key == Key::character('\t')) {
      const Completion completion = complete(editor.text());
      editor.replaceWith(completion.text);
      // A list is drawn only while the answer is above row 43, which it would otherwise overwrite.
      if (!completion.candidates.empty() && screen_.cursorRow() < kStatusRow) {
        // Saved before the first list only; a second Tab would save the list itself.
        if (!listed && screen_.rows() >= kStatusRow) {
          statusRow = screen_.text(kStatusRow, 1, Screen::kColumns);
        }
        writeStatusLine(candidateLine(completion.candidates, Screen::kColumns));
        listed = true;
      } else if (listed && completion.candidates.empty()) {
        // One name fitted, or none: the list no longer tells of the answer.
        writeStatusLine(statusRow);
        listed = false;
      }
    } else if (key.kind == Key::Kind::Char) {
      editor.type(key.ch);
    }
  }
  // Where row 43 scrolls with the answers, the list would travel up with them.
  if (listed && screen_.windowBottom() >= kStatusRow && screen_.cursorRow() < kStatusRow) {
    writeStatusLine("");
  }
  screen_.lineEnd();
  return editor.text();
}

// An empty result from parse means refused: the prompt is shown again after the redo line.
template <typename Parse>
auto Console::readAnswer(std::string_view prompt, bool questionMark, Parse parse,
                         const Completer& complete) {
  while (true) {
    screen_.writeText(prompt);
    if (questionMark) screen_.writeText("? ");
    if (auto accepted = parse(readLine(complete))) return *accepted;
    screen_.writeLine(kRedo);
  }
}

std::string Console::readText(std::string_view prompt, bool questionMark,
                              const Completer& complete) {
  return readAnswer(prompt, questionMark, parseTextAnswer, complete);
}

float Console::readNumber(std::string_view prompt, bool questionMark) {
  return readAnswer(prompt, questionMark, parseNumberAnswer, nullptr);
}

std::optional<float> Console::readNumberOrNothing(std::string_view prompt, bool questionMark) {
  const auto parse = [](std::string_view typed) -> std::optional<std::optional<float>> {
    if (typed.find_first_not_of(' ') == std::string_view::npos) return std::optional<float>();
    const std::optional<float> number = parseNumberAnswer(typed);
    // The outer optional says accepted, the inner one holds the number. Returning the empty number
    // itself would count as an accepted blank answer and end the question.
    if (!number) return std::nullopt;
    return number;
  };
  return readAnswer(prompt, questionMark, parse, nullptr);
}

void Console::showCentred(std::string_view text) {
  screen_.moveCursor(centreColumn(text));
  screen_.writeLine(text);
}

void Console::moveToAnswerField(std::string_view prompt) {
  showCentred(prompt);
  // One blank column follows the prompt: 20 characters from column 31 end at 50 and the answer
  // starts at 52.
  const int column = centreColumn(prompt) + static_cast<int>(prompt.size()) + 1;
  screen_.moveCursor(screen_.cursorRow() - 1, std::min(column, Screen::kColumns));
}

float Console::askNumber(std::string_view prompt) {
  moveToAnswerField(prompt);
  return readNumber("", false);
}

std::string Console::askText(std::string_view prompt) {
  moveToAnswerField(prompt);
  return readText("", false);
}

// A key typed ahead ends this pause at once, and the key is used up.
void Console::pressAnyKey() {
  const int row = screen_.cursorRow();
  const int column = centreColumn(kPressAnyKey);
  screen_.moveCursor(row, column);
  screen_.writeText(kPressAnyKey);
  nextKey();
  screen_.moveCursor(row, column);
  screen_.writeText(std::string(kPressAnyKey.size(), ' '));
}

Key Console::nextFreshKey() {
  // Keys typed ahead while the program was busy are already waiting: they join the queue
  // and leave the wait to a key pressed from now on.
  if (interruptTyped()) throw Interrupted{};
  present();
  while (true) {
    if (auto typed = terminal_.readKey(std::nullopt)) {
      if (typed->kind == Key::Kind::Interrupt) throw Interrupted{};
      return *typed;
    }
  }
}

void Console::waitForKey() {
  // The key joins the back of the queue, so whatever reads next still receives it after those
  // typed earlier.
  waiting_.push_back(nextFreshKey());
}

void Console::waitForKeyAndTake() {
  nextFreshKey();
}

// Moves pending keys into the queue without waiting. At Ctrl-C it stops; keys before it are kept.
bool Console::interruptTyped() {
  while (auto typed = terminal_.readKey(0.0)) {
    if (typed->kind == Key::Kind::Interrupt) return true;
    waiting_.push_back(*typed);
  }
  return false;
}

void Console::delaySeconds(double seconds) {
  // Measured against a fixed deadline: "seconds minus time passed" can stay a hair above
  // zero for ever once rounding eats the step that would reach it.
  const double deadline = clock_.monotonicSeconds() + seconds;
  present();
  while (true) {
    const double remaining = deadline - clock_.monotonicSeconds();
    if (remaining <= 0) return;
    if (auto typed = terminal_.readKey(remaining)) {
      if (typed->kind == Key::Kind::Interrupt) throw Interrupted{};
      // The key is kept and the pause goes on: with 2 seconds asked and a key at 0.5, 1.5 remain.
      waiting_.push_back(*typed);
    }
  }
}

int Console::randomInRange(int lo, int hi) {
  const double seed = clock_.secondsSinceMidnight();
  std::uint64_t bits = 0;
  // The bits are copied, not the value converted, so fractions of a second alter the seed.
  std::memcpy(&bits, &seed, sizeof bits);
  std::mt19937_64 generator(bits);
  const double r = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
  // r is at least 0 and below 1, so for 1 to 6 the result runs from 1 to 6; 0.5 gives 4.
  return static_cast<int>(std::floor((hi - lo + 1) * r + lo));
}

}  // namespace zem
