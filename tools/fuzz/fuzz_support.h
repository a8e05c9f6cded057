#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "console/console.h"
#include "library/bank_store.h"
#include "library/librarian.h"
#include "library/voice_file_format.h"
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

/// A store of banks 0 to topBank through createStore's allocator seam: every size above it
/// does not fit. Small stores keep each run quick where the number of banks does not matter.
BankStore smallStore(int topBank);

/// Puts a librarian back as a new one over the same store: every bank zero bytes, saved and
/// without a file name, and everything else as a new librarian has it. Much cheaper than a new
/// store, whose allocation under the sanitizers would be most of a short run.
void makeAfresh(Librarian& librarian);

/// True when the two runs of bytes are the same.
bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

/// True when a piece read from a file is the file's bytes from `at` on, with zeros where the
/// file has ended, as the readers take a short file.
bool readsAs(std::span<const std::uint8_t> piece, std::span<const std::uint8_t> file,
             std::size_t at);

/// The index section a voice file holding these voices must have: each record's first bytes.
std::array<std::uint8_t, voice_file::kIndex.size> indexOf(
    const std::array<VoiceRecord, kVoicesPerBank>& voices);

/// 128 records, as a set or a bank holds them, as one run of bytes, voice 1 first.
std::span<const std::uint8_t> recordBytes(const std::array<VoiceRecord, kVoicesPerBank>& voices);

/// A typed answer without what the reading rules drop around it: blanks and tabs in front,
/// blanks behind.
std::string_view betweenBlanks(std::string_view typed);

/// Ends the run as a crash that the fuzzer records, with the broken promise on stderr.
[[noreturn]] void fail(const char* why);

}  // namespace zem::fuzz
