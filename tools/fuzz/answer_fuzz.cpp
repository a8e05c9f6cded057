// Typed answers: the line editor fed any keys at any place the program reads an answer. The
// editor must hand over exactly what the keys typed (or give the answer up at Ctrl-C or Esc),
// and nothing may be written outside the text window. The reading rules alone have targets of
// their own (number_answer_fuzz, text_answer_fuzz).

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"
#include "text/answer_rules.h"

namespace zem::fuzz {
namespace {

// Where the program reads answers: in the menu's window, on the whole 43-row screen (Load
// File, Directory), and on the 25-row screen the configuration editor keeps.
struct Layout {
  int rows;
  int top;
  int bottom;
};
constexpr std::array<Layout, 3> kLayouts = {{{43, 37, 42}, {43, 1, 43}, {25, 1, 25}}};

enum class Reading { Text, Number, CentredText, CentredNumber };
constexpr std::array<Reading, 4> kReadings = {Reading::Text, Reading::Number, Reading::CentredText,
                                              Reading::CentredNumber};

// The first bytes of an input choose the reading; the rest are its keys. Byte 1: the layout
// in bits 0 and 1, the reading in bits 2 and 3, "? " after the prompt in bit 4; then the
// cursor's row in the window, its column, and the prompt's length.
struct Setup {
  std::size_t layoutIndex;
  Layout layout;
  Reading reading;
  bool questionMark;
  int row;
  int column;
  std::string prompt;
};
constexpr std::size_t kSetupBytes = 4;
constexpr std::size_t kLongestPrompt = 78;

Setup setupOf(std::span<const std::uint8_t, kSetupBytes> b) {
  const std::size_t index = (b[0] & 3u) % kLayouts.size();
  const Layout layout = kLayouts[index];
  return {index,
          layout,
          kReadings[(b[0] >> 2) & 3u],
          (b[0] & 0x10u) != 0,
          layout.top + b[1] % (layout.bottom - layout.top + 1),
          1 + b[2] % Screen::kColumns,
          std::string(b[3] % (kLongestPrompt + 1), '>')};
}

Key keyOf(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      return Key{Key::Kind::Enter, 0};
    case '\b':
      return Key{Key::Kind::Backspace, 0};
    case 3:
      return Key{Key::Kind::Interrupt, 0};
    case 27:
      return Key{Key::Kind::Escape, 0};
    case 0:
      return Key{};
    default:
      return Key::character(byte);
  }
}

// How a reading ended, as text: "=" and the answer, "^C", "esc", or "end" when the keys ran
// out.
using Outcome = std::string;

std::string answerText(const std::string& text) {
  return "=" + text;
}
std::string answerText(float number) {
  return "=" + std::to_string(std::bit_cast<std::uint32_t>(number));
}

// What the editor should hand over: each line as typed up to Enter, characters past the
// longest answer dropped and Backspace taking back the last one; the first line the rule
// accepts is the answer.
template <typename Parse>
Outcome expectedOutcome(std::span<const std::uint8_t> keys, Parse parse) {
  std::string line;
  for (std::uint8_t byte : keys) {
    const Key key = keyOf(byte);
    if (key.kind == Key::Kind::Interrupt) return "^C";
    if (key.kind == Key::Kind::Escape) return "esc";
    if (key.kind == Key::Kind::Backspace && !line.empty()) line.pop_back();
    if (key.kind == Key::Kind::Char && line.size() < Console::kMaxAnswerLength) {
      line += static_cast<char>(key.ch);
    }
    if (key.kind == Key::Kind::Enter) {
      if (auto accepted = parse(line)) return answerText(*accepted);
      line.clear();
    }
  }
  return "end";
}

Outcome actualOutcome(Console& console, const Setup& setup) {
  try {
    switch (setup.reading) {
      case Reading::Text:
        return answerText(console.readText(setup.prompt, setup.questionMark));
      case Reading::Number:
        return answerText(console.readNumber(setup.prompt, setup.questionMark));
      case Reading::CentredText:
        return answerText(console.askText(setup.prompt));
      case Reading::CentredNumber:
        return answerText(console.askNumber(setup.prompt));
    }
  } catch (const Interrupted&) {
    return "^C";
  } catch (const Cancelled&) {
    return "esc";
  } catch (const test::ScriptEnded&) {
    return "end";
  }
  fail("unknown reading");
}

// Something to lose on every row, so that a stray write shows; painted once for each layout.
const Screen& paintedScreen(std::size_t layout) {
  static const std::vector<Screen> screens = [] {
    std::vector<Screen> painted;
    for (const Layout& each : kLayouts) {
      Screen& screen = painted.emplace_back(each.rows);
      for (int row = 1; row <= screen.rows(); ++row) {
        screen.moveCursor(row, 1);
        screen.writeText(std::string(Screen::kColumns, static_cast<char>('A' + row % 26)));
      }
    }
    return painted;
  }();
  return screens.at(layout);
}

bool sameOutside(const Screen& a, const Screen& b, const Layout& layout) {
  for (int row = 1; row <= a.rows(); ++row) {
    if (row >= layout.top && row <= layout.bottom) continue;
    const std::span<const Cell> cellsA = a.rowCells(row), cellsB = b.rowCells(row);
    if (!std::equal(cellsA.begin(), cellsA.end(), cellsB.begin())) return false;
  }
  return true;
}

void checkLineEditor(const Setup& setup, std::span<const std::uint8_t> keys) {
  test::FakeClock clock;
  test::ScriptedTerminal terminal(clock, setup.layout.rows);
  test::FakePrinter printer(clock);
  Console console(terminal, clock, printer, setup.layout.rows);
  for (std::uint8_t byte : keys) terminal.press(keyOf(byte));
  const Screen& painted = paintedScreen(setup.layoutIndex);
  console.screen() = painted;
  console.setTextWindow(setup.layout.top, setup.layout.bottom);
  console.moveCursor(setup.row, setup.column);

  const Outcome actual = actualOutcome(console, setup);
  const bool text = setup.reading == Reading::Text || setup.reading == Reading::CentredText;
  const Outcome expected =
      text ? expectedOutcome(keys, parseTextAnswer) : expectedOutcome(keys, parseNumberAnswer);
  if (actual != expected) fail("the answer read is not the answer typed");
  if (!sameOutside(console.screen(), painted, setup.layout)) fail("wrote outside the window");
  const int row = console.cursorRow();
  if (row < setup.layout.top || row > setup.layout.bottom) fail("cursor left the window");
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zem::fuzz;
  if (size < kSetupBytes) return 0;
  const std::span<const std::uint8_t> input(data, size);
  checkLineEditor(setupOf(input.first<kSetupBytes>()), input.subspan(kSetupBytes));
  return 0;
}
