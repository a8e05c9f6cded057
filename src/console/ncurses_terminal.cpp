#include "console/ncurses_terminal.h"

// Wide-character curses, and functions in place of macros that would shadow names like timeout.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "text/cp437.h"

namespace zem {
namespace {

using SteadyClock = std::chrono::steady_clock;

// While the program is busy the terminal is refreshed at most this often; a wait shows the
// screen at once.
constexpr auto kFrameTime = std::chrono::milliseconds(16);
// A lone Escape is told from the start of a key's sequence after this long.
constexpr int kEscapeDelayMs = 25;
constexpr wint_t kCtrlC = 3;
constexpr wint_t kEscape = 27;

// The terminal's colour for each DOS colour 0 to 7; 8 to 15 are their bright twins.
constexpr std::array<short, 8> kAnsiColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                              COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                              COLOR_YELLOW, COLOR_WHITE};

short ansiColour(int colour) {
  return static_cast<short>(kAnsiColour[colour & 7] + (colour >= 8 ? 8 : 0));
}

// Pair 0 cannot be changed with init_pair, so the xor gives it the commonest cell, light grey on
// black, which assume_default_colors then makes real black rather than the terminal's own.
short pairOf(int foreground, int background, int foregrounds) {
  return static_cast<short>((foreground + foregrounds * background) ^ 7);
}

// How many foregrounds the terminal shows: 16, 8 (the bright ones then bold) or none.
int setUpColours() {
  if (!has_colors() || start_color() == ERR) return 0;
  int foregrounds = 0;
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) {
    foregrounds = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    foregrounds = 8;
  } else {
    return 0;
  }
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const short pair = pairOf(foreground, background, foregrounds);
      if (pair != 0) init_pair(pair, ansiColour(foreground), ansiColour(background));
    }
  }
  return foregrounds;
}

// What each byte shows: its code page 437 glyph, or an ASCII stand-in where the locale cannot
// show that glyph in exactly one column.
std::array<wchar_t, 256> glyphTable() {
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::array<wchar_t, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const auto glyph = static_cast<wchar_t>(cp437ToUnicode(b));
    glyphs[b] = utf8 && wcwidth(glyph) == 1
                    ? glyph
                    : static_cast<wchar_t>(static_cast<unsigned char>(asciiStandIn(b)));
  }
  return glyphs;
}

// The cursor keys and others the terminal description does not know still arrive as Escape
// sequences; they type nothing, so the rest of the sequence is taken with the Escape. False for
// a lone Escape.
bool skipEscapeSequence(WINDOW* input) {
  wtimeout(input, 0);
  wint_t ch = 0;
  if (wget_wch(input, &ch) != OK) return false;
  if (ch == '[') {
    while (wget_wch(input, &ch) == OK && (ch < 0x40 || ch > 0x7E)) {
    }
  } else if (ch == 'O') {
    wget_wch(input, &ch);
  }
  return true;
}

// The key for what curses read; nothing for a character that code page 437 cannot hold.
std::optional<Key> decodeKey(int status, wint_t ch, WINDOW* input) {
  if (status == KEY_CODE_YES) {
    if (ch == KEY_ENTER) return Key{Key::Kind::Enter, 0};
    if (ch == KEY_BACKSPACE) return Key{Key::Kind::Backspace, 0};
    return Key{};
  }
  switch (ch) {
    case kCtrlC:
      return Key{Key::Kind::Interrupt, 0};
    case '\r':
    case '\n':
      return Key{Key::Kind::Enter, 0};
    case '\b':
    case 127:
      return Key{Key::Kind::Backspace, 0};
    case '\t':
      return Key::character('\t');
    case kEscape:
      return skipEscapeSequence(input) ? Key{} : Key{Key::Kind::Escape, 0};
    default:
      break;
  }
  if (ch < 32) return Key{};
  if (auto byte = unicodeToCp437(static_cast<char32_t>(ch))) return Key::character(*byte);
  return std::nullopt;
}

// Everything the one terminal taken over holds: the curses screen, the cells last presented
// (so that a resize can show them again) and what it replaced, to be put back at the end.
class Display {
 public:
  Display(SCREEN* screen, WINDOW* input);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// Takes the screen's changes; now sends them at once, otherwise at the frame rate.
  void present(const Screen& screen, bool now);
  std::optional<Key> readKey(std::optional<double> timeout);
  /// Gives the terminal back, then lets the handler it replaced report the fatal error.
  [[noreturn]] static void giveBackAndTerminate();

 private:
  struct Saved {
    int signal;
    struct sigaction action;
  };

  bool fits() const { return COLS >= Screen::kColumns && LINES >= rows_; }
  void take(const Screen& screen);
  void drawCell(int row, int column, const Cell& cell);
  void redraw();
  void placeCursor();
  void update(bool now);
  int waitMilliseconds(std::optional<SteadyClock::time_point> deadline) const;

  SCREEN* screen_;
  WINDOW* input_;  // a pad: reading from it never refreshes the screen behind our back
  std::array<wchar_t, 256> glyphs_ = glyphTable();
  int foregrounds_ = setUpColours();

  std::vector<Cell> cells_;
  int rows_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  const Screen* source_ = nullptr;
  std::uint64_t version_ = 0;
  bool whole_ = false;    // the window shows all of cells_
  bool pending_ = false;  // the window holds changes the terminal has not been sent
  SteadyClock::time_point lastUpdate_{};

  std::vector<Saved> savedSignals_;
  std::terminate_handler savedTerminate_ = nullptr;
};

// Signal and terminate handlers cannot be handed an object, yet must give the terminal back;
// so the one terminal taken over lives here, the program's only state outside an object.
// NcursesTerminal allows a single instance, which owns it.
std::unique_ptr<Display> taken;
// What else must be undone when a signal ends the program; set once before the terminal is
// taken over.
void (*signalHook)() noexcept = nullptr;

// Restoring the terminal from a signal handler is not async-signal-safe by the letter, but a
// flag checked later would leave a program blocked in a wait with a wrecked terminal; endwin
// only writes the terminal's reset strings and sets its modes back.
void giveBackOnSignal(int signal) {
  if (signalHook != nullptr) signalHook();
  endwin();
  _exit(128 + signal);
}

void Display::giveBackAndTerminate() {
  endwin();
  if (taken && taken->savedTerminate_) taken->savedTerminate_();
  std::abort();
}

Display::Display(SCREEN* screen, WINDOW* input) : screen_(screen), input_(input) {
  raw();
  noecho();
  nonl();
  keypad(input_, TRUE);
  meta(input_, TRUE);
  set_escdelay(kEscapeDelayMs);
  // Without this a refresh may stop halfway when keys are waiting.
  typeahead(-1);
  curs_set(1);

  struct sigaction giveBack {};
  giveBack.sa_handler = giveBackOnSignal;
  sigemptyset(&giveBack.sa_mask);
  struct sigaction ignore = giveBack;
  ignore.sa_handler = SIG_IGN;
  for (const auto& [signal, action] :
       {std::pair{SIGTERM, giveBack}, std::pair{SIGHUP, giveBack}, std::pair{SIGPIPE, ignore}}) {
    Saved saved{signal, {}};
    sigaction(signal, &action, &saved.action);
    savedSignals_.push_back(saved);
  }
  savedTerminate_ = std::set_terminate(giveBackAndTerminate);
}

Display::~Display() {
  std::set_terminate(savedTerminate_);
  for (const Saved& saved : savedSignals_) sigaction(saved.signal, &saved.action, nullptr);
  endwin();
  delwin(input_);
  delscreen(screen_);
}

void Display::drawCell(int row, int column, const Cell& cell) {
  attr_t attributes = cell.blink ? WA_BLINK : WA_NORMAL;
  int foreground = cell.fg;
  if (foregrounds_ == 8 && foreground >= 8) {
    attributes |= WA_BOLD;
    foreground -= 8;
  }
  const short pair = foregrounds_ == 0 ? 0 : pairOf(foreground, cell.bg, foregrounds_);
  const std::array<wchar_t, 2> text = {glyphs_[cell.ch], L'\0'};
  cchar_t glyph;
  setcchar(&glyph, text.data(), attributes, pair, nullptr);
  // The last cell of a terminal just as wide and high reports an error, but is written.
  mvwadd_wch(stdscr, row - 1, column - 1, &glyph);
  pending_ = true;
}

void Display::take(const Screen& screen) {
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
void Display::redraw() {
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

void Display::placeCursor() {
  if (whole_) {
    wmove(stdscr, cursorRow_ - 1, cursorColumn_ - 1);
  } else {
    wmove(stdscr, 0, 0);
  }
  pending_ = true;
}

void Display::update(bool now) {
  if (!pending_) return;
  const auto time = SteadyClock::now();
  if (!now && time - lastUpdate_ < kFrameTime) return;
  wnoutrefresh(stdscr);
  doupdate();
  lastUpdate_ = time;
  pending_ = false;
}

void Display::present(const Screen& screen, bool now) {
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

// How long the next read may wait; while the terminal is too small the program waits for it
// to grow, whatever the timeout.
int Display::waitMilliseconds(std::optional<SteadyClock::time_point> deadline) const {
  if (!deadline || !fits()) return -1;
  const std::chrono::duration<double, std::milli> left = *deadline - SteadyClock::now();
  return std::max(0, static_cast<int>(std::ceil(left.count())));
}

std::optional<Key> Display::readKey(std::optional<double> timeout) {
  std::optional<SteadyClock::time_point> deadline;
  if (timeout) {
    deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                        std::chrono::duration<double>(*timeout));
  }
  // A poll in a busy loop keeps to the frame rate; a real wait shows everything first.
  update(!timeout || *timeout > 0);
  while (true) {
    wtimeout(input_, waitMilliseconds(deadline));
    wint_t ch = 0;
    const int status = wget_wch(input_, &ch);
    if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
      clearok(curscr, TRUE);
      redraw();
      update(true);
      continue;
    }
    if (status != ERR) {
      const auto key = decodeKey(status, ch, input_);
      // Keys typed blind while the terminal is too small are dropped; Ctrl-C still leaves.
      if (key && (fits() || key->kind == Key::Kind::Interrupt)) return key;
      continue;
    }
    if (deadline && SteadyClock::now() >= *deadline && fits()) return std::nullopt;
  }
}

}  // namespace

NcursesTerminal::NcursesTerminal() {
  if (taken) throw std::logic_error("the terminal is already taken over");
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  // Only the character type: the rest of the locale would change how numbers are read and
  // printed, which must stay the same everywhere.
  std::setlocale(LC_CTYPE, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    const char* type = std::getenv("TERM");
    throw std::runtime_error(type != nullptr && *type != '\0'
                                 ? "unknown terminal type '" + std::string(type) + "'"
                                 : std::string("the terminal type is not set (TERM)"));
  }
  WINDOW* input = newpad(1, 1);
  if (input == nullptr) {
    endwin();
    delscreen(screen);
    throw std::runtime_error("cannot set up the terminal");
  }
  taken = std::make_unique<Display>(screen, input);
}

void NcursesTerminal::setSignalHook(void (*hook)() noexcept) {
  signalHook = hook;
}

NcursesTerminal::~NcursesTerminal() {
  taken.reset();
}

// A present comes before work that blocks (a program run, a long read), so it never waits for
// the next frame: the frame it skipped would stay unseen until that work is done.
void NcursesTerminal::present(const Screen& screen) {
  taken->present(screen, true);
}

void NcursesTerminal::presentPaced(const Screen& screen) {
  taken->present(screen, false);
}

std::optional<Key> NcursesTerminal::readKey(std::optional<double> timeout) {
  return taken->readKey(timeout);
}

void NcursesTerminal::beep() {
  ::beep();
}

int NcursesTerminal::rows() const {
  return LINES;
}

}  // namespace zem
