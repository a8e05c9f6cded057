#include "console/ncurses_terminal.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/colour_pairs.h"
#include "console/key_decoder.h"
#include "console/line_drawing.h"
#include "console/screen.h"
#include "console/terminal_check.h"
#include "console/terminal_signals.h"
#include "console/tty_input.h"
#include "text/cp437.h"

// Wide-character curses, and functions in place of macros that would shadow names like timeout.
// Last, because term.h names every capability with a macro (lines, columns, tab, ...).
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace zem {
namespace {

using SteadyClock = std::chrono::steady_clock;

// While the program is busy the terminal is refreshed at most this often; a wait shows the
// screen at once.
constexpr auto kFrameTime = std::chrono::milliseconds(16);

static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 &&
                  COLOR_BLUE == 4 && COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7,
              "terminalColour gives the ANSI numbers");

// A function that a signal ending the program calls first; set once before the terminal is
// taken over, and handed to the signal handlers then.
void (*signalHook)() noexcept = nullptr;

// Giving the terminal back from a signal handler is not async-signal-safe by the letter, but a
// flag checked later would leave a program blocked in a wait with a wrecked terminal; endwin
// only writes the terminal's reset strings and sets its modes back.
void restoreTerminal() noexcept {
  endwin();
}

double secondsNow() {
  return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

bool utf8Locale() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A string capability the description has: curses gives a null pointer for one it lacks and
// (char*)-1 for one it cancels.
bool validString(const char* capability) {
  const auto address = reinterpret_cast<std::intptr_t>(capability);
  return address != 0 && address != -1;
}

// Looks the terminal type up without writing to the terminal or changing its modes.
TerminalDescription describeTerminal(const char* type) {
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    return status == 1 ? TerminalDescription::HardCopy : TerminalDescription::Unknown;
  }
  const bool placesCursor = validString(tigetstr("cup"));
  del_curterm(cur_term);
  return placesCursor ? TerminalDescription::Usable : TerminalDescription::NoCursorAddressing;
}

// How many foregrounds the terminal shows: 16, 8 (the bright ones then bold) or none.
int setUpColours() {
  if (!has_colors() || start_color() == ERR) return 0;
  const int foregrounds = foregroundsShown(COLORS, COLOR_PAIRS);
  if (foregrounds == 0) return 0;
  // Pair 0 is light grey on black (see colourPair), made real black rather than the terminal's.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const short pair = colourPair(foreground, background, foregrounds);
      if (pair != 0) init_pair(pair, terminalColour(foreground), terminalColour(background));
    }
  }
  return foregrounds;
}

// What a byte shows as: its code page 437 glyph where the locale shows it in one column, else
// the terminal's own line-drawing character for it, else an ASCII stand-in.
struct Glyph {
  wchar_t ch = L' ';
  bool lineDrawing = false;
};

// The pairs of the terminal's line-drawing set, empty when it cannot switch to one. (curses'
// acs_map cannot tell: in the wide library it marks every letter as there.)
std::string_view lineDrawingPairs() {
  const char* pairs = tigetstr("acsc");
  return validString(pairs) && validString(tigetstr("smacs")) ? pairs : "";
}

std::array<Glyph, 256> glyphTable(bool utf8) {
  const std::string_view pairs = lineDrawingPairs();
  std::array<Glyph, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const auto glyph = static_cast<wchar_t>(cp437ToUnicode(b));
    const std::optional<char> code = lineDrawingCode(b);
    if (utf8 && wcwidth(glyph) == 1) {
      glyphs[b] = {glyph, false};
    } else if (code && hasLineDrawing(pairs, *code)) {
      glyphs[b] = {static_cast<wchar_t>(*code), true};
    } else {
      glyphs[b] = {static_cast<wchar_t>(static_cast<unsigned char>(asciiStandIn(b))), false};
    }
  }
  return glyphs;
}

}  // namespace

// Everything the terminal taken over holds: the signal handlers that give it back, the curses
// screen, the cells last presented (so that a resize can show them again), and the keys on
// their way in.
class NcursesTerminal::Display {
 public:
  Display(std::unique_ptr<TerminalSignals> signals, SCREEN* screen);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// Takes the screen's changes; now sends them at once, otherwise at the frame rate.
  void present(const Screen& screen, bool now);
  std::optional<Key> readKey(std::optional<double> timeout);

 private:
  bool fits() const { return COLS >= Screen::kColumns && LINES >= rows_; }
  void take(const Screen& screen);
  void drawCell(int row, int column, const Cell& cell);
  void redraw();
  void placeCursor();
  void update(bool now);
  void resize();
  int waitMilliseconds(double now, std::optional<double> deadline) const;

  // Declared first so that it outlives the curses screen: a signal during the teardown still
  // gives the terminal back.
  std::unique_ptr<TerminalSignals> signals_;
  SCREEN* screen_;
  bool utf8_ = utf8Locale();
  std::array<Glyph, 256> glyphs_ = glyphTable(utf8_);
  int foregrounds_ = setUpColours();
  TtyInput input_{STDIN_FILENO, signals_->resizeFd()};
  KeyDecoder decoder_{utf8_ ? InputCharset::Utf8 : InputCharset::Utf8OrLatin1};

  std::vector<Cell> cells_;
  int rows_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  const Screen* source_ = nullptr;
  std::uint64_t version_ = 0;
  bool whole_ = false;    // the window shows all of cells_
  bool pending_ = false;  // the window holds changes the terminal has not been sent
  SteadyClock::time_point lastUpdate_{};
};

NcursesTerminal::Display::Display(std::unique_ptr<TerminalSignals> signals, SCREEN* screen)
    : signals_(std::move(signals)), screen_(screen) {
  // Keys are read from the terminal as bytes (see TtyInput and KeyDecoder): curses only draws.
  // So keypad mode stays off, and the numeric keypad types digits.
  raw();
  noecho();
  nonl();
  // Without this a refresh may stop halfway when keys are waiting.
  typeahead(-1);
  curs_set(1);
}

NcursesTerminal::Display::~Display() {
  endwin();
  delscreen(screen_);
}

void NcursesTerminal::Display::drawCell(int row, int column, const Cell& cell) {
  const CellColours colours = cellColours(cell.fg, cell.bg, foregrounds_);
  const Glyph& glyph = glyphs_[cell.ch];
  attr_t attributes = cell.blink ? WA_BLINK : WA_NORMAL;
  if (colours.bold) attributes |= WA_BOLD;
  if (glyph.lineDrawing) attributes |= WA_ALTCHARSET;
  const std::array<wchar_t, 2> text = {glyph.ch, L'\0'};
  cchar_t shown;
  setcchar(&shown, text.data(), attributes, colours.pair, nullptr);
  // The last cell of a terminal just as wide and high reports an error, but is written.
  mvwadd_wch(stdscr, row - 1, column - 1, &shown);
  pending_ = true;
}

void NcursesTerminal::Display::take(const Screen& screen) {
  source_ = &screen;
  version_ = screen.version();
  if (screen.rows() != rows_) {
    rows_ = screen.rows();
    cells_.assign(static_cast<std::size_t>(rows_) * Screen::kColumns, Cell{});
    whole_ = false;
  }
  auto kept = cells_.begin();
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column, ++kept) {
      const Cell& cell = screen.cell(row, column);
      if (*kept == cell) continue;
      *kept = cell;
      if (whole_) drawCell(row, column, cell);
    }
  }
  if (!whole_) redraw();
}

// Shows the kept cells afresh, or, on a terminal too small for them, the size it needs.
void NcursesTerminal::Display::redraw() {
  werase(stdscr);
  whole_ = fits();
  if (whole_) {
    auto cell = cells_.begin();
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) drawCell(row, column, *cell++);
    }
  } else {
    const std::string line = "Please make the terminal at least " +
                             std::to_string(Screen::kColumns) + " x " + std::to_string(rows_) +
                             " (now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
    wattrset(stdscr, A_NORMAL);
    mvwaddnstr(stdscr, 0, 0, line.c_str(), COLS);
  }
  placeCursor();
}

void NcursesTerminal::Display::placeCursor() {
  if (whole_) {
    wmove(stdscr, cursorRow_ - 1, cursorColumn_ - 1);
  } else {
    wmove(stdscr, 0, 0);
  }
  pending_ = true;
}

void NcursesTerminal::Display::update(bool now) {
  if (!pending_) return;
  const auto time = SteadyClock::now();
  if (!now && time - lastUpdate_ < kFrameTime) return;
  wnoutrefresh(stdscr);
  doupdate();
  lastUpdate_ = time;
  pending_ = false;
}

void NcursesTerminal::Display::present(const Screen& screen, bool now) {
  if (&screen != source_ || screen.version() != version_ || screen.rows() != rows_) {
    take(screen);
  }
  const int column = std::min(screen.cursorColumn(), Screen::kColumns);
  if (screen.cursorRow() != cursorRow_ || column != cursorColumn_) {
    cursorRow_ = screen.cursorRow();
    cursorColumn_ = column;
    placeCursor();
  }
  update(now);
}

// Curses learns the new size from us: its own SIGWINCH handler is not installed, ours is.
void NcursesTerminal::Display::resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  redraw();
  update(true);
}

// How long the next wait may take: up to the caller's deadline, or for ever while the terminal
// is too small (the program waits for it to grow), and never past the moment the decoder must
// decide a key left unfinished.
int NcursesTerminal::Display::waitMilliseconds(double now, std::optional<double> deadline) const {
  std::optional<double> until = fits() ? deadline : std::nullopt;
  if (const auto decide = decoder_.deadline()) until = until ? std::min(*until, *decide) : *decide;
  if (!until) return -1;
  return std::max(0, static_cast<int>(std::ceil((*until - now) * 1000)));
}

std::optional<Key> NcursesTerminal::Display::readKey(std::optional<double> timeout) {
  std::optional<double> deadline;
  if (timeout) deadline = secondsNow() + *timeout;
  // A poll in a busy loop keeps to the frame rate; a real wait shows everything first.
  update(!timeout || *timeout > 0);
  bool looked = false;  // the terminal was read at least once: a poll has polled
  while (true) {
    decoder_.expire(secondsNow());
    while (const auto key = decoder_.take()) {
      // Keys typed blind while the terminal is too small are dropped; Ctrl-C still leaves.
      if (fits() || key->kind == Key::Kind::Interrupt) return key;
    }
    const double now = secondsNow();
    const bool due = deadline && now >= *deadline && fits();
    if (due && looked) return std::nullopt;
    const TtyInput::Event event = input_.wait(due ? 0 : waitMilliseconds(now, deadline));
    looked = true;
    switch (event) {
      case TtyInput::Event::Bytes:
        decoder_.feed(input_.bytes(), secondsNow());
        break;
      case TtyInput::Event::Resized:
        resize();
        break;
      case TtyInput::Event::Nothing:
        break;
      case TtyInput::Event::HungUp:
        TerminalSignals::endAsHangUp();
    }
  }
}

NcursesTerminal::NcursesTerminal() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  // Only the character type: the rest of the locale would change how numbers are read and
  // printed, which must stay the same everywhere.
  std::setlocale(LC_CTYPE, "");
  const char* type = std::getenv("TERM");
  const std::string_view typeName = type != nullptr ? type : "";
  const TerminalDescription description =
      typeName.empty() ? TerminalDescription::Unknown : describeTerminal(type);
  if (const auto refusal = terminalRefusal(typeName, description)) {
    throw std::runtime_error(*refusal);
  }
  // Before curses starts, so that it leaves the signals to us.
  auto signals = std::make_unique<TerminalSignals>(signalHook, restoreTerminal);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    throw std::runtime_error(*terminalRefusal(typeName, TerminalDescription::Unknown));
  }
  display_ = std::make_unique<Display>(std::move(signals), screen);
}

void NcursesTerminal::setSignalHook(void (*hook)() noexcept) {
  signalHook = hook;
}

NcursesTerminal::~NcursesTerminal() = default;

// A present comes before work that blocks (a program run, a long read), so it never waits for
// the next frame: the frame it skipped would stay unseen until that work is done.
void NcursesTerminal::present(const Screen& screen) {
  display_->present(screen, true);
}

void NcursesTerminal::presentPaced(const Screen& screen) {
  display_->present(screen, false);
}

std::optional<Key> NcursesTerminal::readKey(std::optional<double> timeout) {
  return display_->readKey(timeout);
}

void NcursesTerminal::beep() {
  ::beep();
}

int NcursesTerminal::rows() const {
  return LINES;
}

}  // namespace zem
