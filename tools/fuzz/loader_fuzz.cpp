// Any bytes as a file for the loader, reached as each kind of file: taken raw, and behind
// each of the three magics. A voice file that loads must also write back byte for byte.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/load_dialogue.h"
#include "fuzz_support.h"
#include "library/librarian.h"
#include "library/voice_file_bytes.h"
#include "library/voice_file_format.h"
#include "system/file_bytes.h"
#include "system/safe_write.h"

namespace zem::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::string_view, 4> kPrefixes = {"", kVoiceMagic, kSongMagic, kAllMagic};
constexpr std::string_view kFileName = "FUZZ.A1V";
// Load File passes a bank of its own; an all file asks for its first bank instead.
constexpr int kAskedBank = 1;
constexpr int kStartBank = 0;

bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// A written file holds the loaded file as it was (short files padded with zeros), except the
// index, which is made anew from the records.
void checkWrittenBack(const Librarian& librarian, const Bytes& file) {
  using namespace voice_file;
  const bool withElements = carriesElements(parseVoiceFile(file).elementsHead);
  const Bytes written = voiceFileBytes(librarian, kAskedBank, withElements);
  Bytes padded = file;
  padded.resize(written.size());
  const std::span<const std::uint8_t> w(written), p(padded);
  if (!sameBytes(w.first(kIndex.offset), p.first(kIndex.offset))) fail("header changed");
  if (!sameBytes(w.subspan(kRecords.offset), p.subspan(kRecords.offset))) {
    fail("voices, kits or elements changed between load and write");
  }
  for (int v = 1; v <= kVoicesPerBank; ++v) {
    const std::size_t at = kIndex.offset + static_cast<std::size_t>(v - 1) * kIndexEntrySize;
    if (!sameBytes(w.subspan(at, kIndexEntrySize),
                   indexEntryOf(librarian.store.voice(kAskedBank, v)))) {
      fail("index entry does not match its record");
    }
  }
}

void checkLoad(Librarian& librarian, const std::string& path, const Bytes& file) {
  CommandConsole harness;
  // The start-bank question of an all file: two refused answers, then a bank that always
  // fits. A file that is not recognised uses the first key for its pause.
  harness.keys.typeLine("99");
  harness.keys.typeLine("-1");
  harness.keys.typeLine(std::to_string(kStartBank));
  LoadResult result{};
  try {
    result = loadFile(librarian, harness.console, path, kAskedBank).result;
  } catch (const test::ScriptEnded&) {
    fail("the loader waited for more keys than any load needs");
  }
  const FileKind kind = fileKindOf(file);
  if (result == LoadResult::CannotOpen) fail("an existing file could not be opened");
  if (kind == FileKind::Unknown && result != LoadResult::NotRecognised) fail("stranger loaded");
  if (kind == FileKind::Voice && result != LoadResult::Loaded) fail("voice file refused");
  if (result != LoadResult::Loaded) return;
  const int expectedBank = kind == FileKind::All ? kStartBank : kAskedBank;
  if (librarian.currentBank != expectedBank) fail("wrong bank on show after the load");
  if (!librarian.store.savedFlag(expectedBank)) fail("loaded bank not marked saved");
  if (kind == FileKind::Voice) checkWrittenBack(librarian, file);
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zem;
  const std::filesystem::path path = fuzz::workFolder() / fuzz::kFileName;
  // One store for the four loads, as in a session that loads file after file.
  Librarian librarian(BankStore::createStore());
  for (std::string_view prefix : fuzz::kPrefixes) {
    fuzz::Bytes file(prefix.begin(), prefix.end());
    file.insert(file.end(), data, data + size);
    if (writeWholeFile(path, file)) fuzz::fail("cannot write the input file");
    fuzz::checkLoad(librarian, path.string(), file);
  }
  return 0;
}
