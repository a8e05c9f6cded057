#pragma once

#include <filesystem>

#include "console/console.h"
#include "testing/fake_platform.h"
#include "testing/fake_printer.h"

// What every fuzz target needs around the code it drives: the console a command gets from
// the menu, a folder of its own, and a way to report a broken promise as a crash.
namespace zem::fuzz {

/// The console as the menu leaves it for a command: 43 rows, the text window at rows 37 to
/// 42, colours 3 on 0, the cursor at row 42, column 1. Keys come from the script.
struct CommandConsole {
  CommandConsole();

  test::FakeClock clock;
  test::ScriptedTerminal keys{clock};
  test::FakePrinter printer{clock};
  Console console{keys, clock, printer, 43};
};

/// A temporary folder for the whole run, made at the first call and removed when the fuzzer
/// ends. Inputs share it, because making and removing a folder costs more than most inputs.
const std::filesystem::path& workFolder();

/// The work folder is the working directory while the object lives.
class InWorkFolder {
 public:
  InWorkFolder();
  ~InWorkFolder();
  InWorkFolder(const InWorkFolder&) = delete;
  InWorkFolder& operator=(const InWorkFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

/// Ends the run as a crash that the fuzzer records, with the broken promise on stderr.
[[noreturn]] void fail(const char* why);

}  // namespace zem::fuzz
