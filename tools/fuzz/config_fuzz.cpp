// Any bytes as ZEMBRAVA.ACF for the librarian's start-up: reading the settings (rewriting the
// file when it is short), loading the default voice file it names, and drawing the main
// screen in its colours.

#include <cstdint>
#include <span>
#include <string>

#include "commands/load_dialogue.h"
#include "config/settings_text.h"
#include "fuzz_support.h"
#include "library/librarian.h"
#include "shell/main_screen.h"
#include "shell/start_up.h"
#include "storage/settings_file.h"
#include "system/file_bytes.h"

namespace zem::fuzz {
namespace {

void checkStartUp(std::span<const std::uint8_t> file) {
  if (writeWholeFile(kConfigFileName, file)) fail("cannot write the input file");
  // A store of two banks, as on a machine short of memory, made once: nothing the settings do
  // depends on its size. Each input starts again from a librarian as new.
  static Librarian librarian(smallStore(1));
  makeAfresh(librarian);
  CommandConsole harness;
  // One key for the wait after "Configuration File Missing...", one for a loader's pause.
  harness.keys.pressOther();
  harness.keys.pressOther();
  try {
    readSettings(librarian.settings, harness.console);
  } catch (const test::ScriptEnded&) {
    fail("reading the settings waited for more than one key");
  }
  // Whatever was read now stands in the file: the next start reads it without a word.
  Settings again;
  CommandConsole quiet;
  try {
    readSettings(again, quiet.console);
  } catch (const test::ScriptEnded&) {
    fail("the file written for the settings does not read back");
  }
  if (librarian.settings != again) fail("the file reads back as other settings");
  // Names with a folder in them could send the fuzzer reading any file on the machine.
  if (librarian.settings.defaultVoiceFile.find('/') == std::string::npos) {
    try {
      loadFile(librarian, harness.console, librarian.settings.defaultVoiceFile, 0);
    } catch (const test::ScriptEnded&) {
      fail("loading the default voice file waited for more than one key");
    }
  }
  harness.console.switchTo43Rows();
  drawMainScreen(librarian, harness.console);
  drawBankGrid(librarian, harness.console);
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zem::fuzz::InWorkFolder inside;
  zem::fuzz::checkStartUp({data, size});
  return 0;
}
