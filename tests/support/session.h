#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "library/librarian.h"
#include "shell/session_journal.h"
#include "shell/start_up.h"
#include "testing/fake_platform.h"
#include "testing/fake_printer.h"

namespace zem::test {

/// A fresh temporary folder that is the working directory while the object lives.
class ScopedWorkDir {
 public:
  ScopedWorkDir();
  ~ScopedWorkDir();
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

/// The whole librarian on the virtual screen with scripted keys and the fake clock.
class Session {
 public:
  /// A journal that writes through `files` (a failing layer for a full disk).
  explicit Session(int rows = 43, FileLayer files = FileLayer::system());

  /// Start-up and the main loop until the script runs out (false) or the program ends (true).
  bool run(const BankStore::Allocate& allocate = {});
  /// Start-up alone; false when the script ran out during it.
  bool start(const BankStore::Allocate& allocate = {});
  /// The main loop (after start) until the script runs out (false) or the program ends (true).
  bool loop();
  /// Keys that type nothing, one for each wait start-up may have (messages, title screens);
  /// those left over are ignored by the menu's line editor.
  void passStartUp();

  const Screen& screen() const { return console.screen(); }
  /// Row r, all 80 columns.
  std::string row(int r) const { return screen().text(r, 1, Screen::kColumns); }

  /// Whether start() shows the title screens (zembrava --no-intro skips them).
  Intro intro = Intro::Shown;
  FakeClock clock;
  ScriptedTerminal keys;
  FakePrinter printer{clock};
  Console console;
  /// The journal of the working folder; a Session that is dropped before its farewell leaves
  /// it behind when it holds unsaved work, as a session that did not end normally does (its
  /// lock file goes, as at every end but kill -9 or a crash).
  SessionJournal journal;
  std::unique_ptr<Librarian> librarian;  ///< set once start-up has finished
};

/// A whole 80-column row holding the text from the column on.
std::string rowWith(int column, std::string_view text);

/// How a command run ended.
enum class Outcome {
  Returned,     ///< the command returned normally
  Abandoned,    ///< a failure report ended it
  Interrupted,  ///< Ctrl-C
  Cancelled,    ///< Esc at an answer
  Waiting,      ///< it waits for a key the script does not have
};

/// One command on a store of its own, with the screen as the menu leaves it: 43 rows, the
/// text window at rows 37 to 42, colours 3 on 0, the cursor at row 42, column 1.
class CommandHarness {
 public:
  CommandHarness();

  template <typename Command>
  Outcome run(Command command) {
    try {
      command(librarian, console);
      return Outcome::Returned;
    } catch (const CommandAbandoned&) {
      return Outcome::Abandoned;
    } catch (const Interrupted&) {
      return Outcome::Interrupted;
    } catch (const Cancelled&) {
      return Outcome::Cancelled;
    } catch (const ScriptEnded&) {
      return Outcome::Waiting;
    }
  }

  const Screen& screen() const { return console.screen(); }
  std::string row(int r) const { return screen().text(r, 1, Screen::kColumns); }

  /// Whether start() shows the title screens (zembrava --no-intro skips them).
  Intro intro = Intro::Shown;
  FakeClock clock;
  ScriptedTerminal keys;
  FakePrinter printer{clock};
  Console console;
  Librarian librarian;
};

}  // namespace zem::test
