/*
 * Drives the program from a key script and reports how far it got. Session::run() goes through
 * start(), which creates the librarian, and then loop(), which needs it; running out of scripted
 * keys surfaces as ScriptEnded and becomes false. ScopedWorkDir gives such runs a working folder
 * of their own.
 */
#include "support/session.h"

#include <random>

#include "console/failure.h"
#include "shell/librarian_program.h"
#include "shell/start_up.h"

namespace zem::test {

ScopedWorkDir::ScopedWorkDir() : previous_(std::filesystem::current_path()) {
  std::random_device seed;
  path_ = std::filesystem::temp_directory_path() /
          ("zembrava-test-" + std::to_string(seed()) + std::to_string(seed()));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir() {
  // The old working folder is restored before the temporary one is removed, and errors are dropped
  // because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

Session::Session(int rows, FileLayer files)
    : keys(clock, rows), console(keys, clock, printer, rows), journal(std::move(files)) {}

bool Session::run(const BankStore::Allocate& allocate) {
  // When start() fails the librarian is still unset, so the loop must not run.
  return start(allocate) && loop();
}

bool Session::start(const BankStore::Allocate& allocate) {
  try {
    librarian = startUp(console, journal, allocate, intro);
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

bool Session::loop() {
  try {
    mainLoop(*librarian, console, journal);
    return true;
  } catch (const ScriptEnded&) {
    // The program waits for a key now, and its journal is on the disk by the time a user reads
    // the screen; the test reads it.
    journal.waitForWrite();
    return false;
  }
}

void Session::passStartUp() {
  for (int i = 0; i < 6; ++i) keys.pressOther();
}

// Columns count from 1: column 3 with "ab" gives two spaces, "ab" and 76 spaces. Text beyond the
// last column is cut off.
std::string rowWith(int column, std::string_view text) {
  std::string row(static_cast<std::size_t>(column - 1), ' ');
  row += text;
  row.resize(Screen::kColumns, ' ');
  return row;
}

CommandHarness::CommandHarness()
    : keys(clock), console(keys, clock, printer, 43), librarian(BankStore::createStore()) {
  console.switchTo43Rows();
  console.setColours(Colour::Cyan, Colour::Black);
  console.setTextWindow(37, 42);
  console.moveCursor(42, 1);
}

}  // namespace zem::test
