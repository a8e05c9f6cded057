// Any bytes as a file for the Load File dialogue, reached as each kind of file: taken raw, and
// behind each of the three magics. The dialogue reads the input through its reader seam, so no
// file is written per run. A voice file that loads must also write back byte for byte, and a
// file that is not recognised must change nothing.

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

namespace zem::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::string_view, 4> kPrefixes = {"", kVoiceMagic, kSongMagic, kAllMagic};
constexpr std::string_view kFileName = "FUZZ.A1V";
// Load File passes a bank of its own; an all file asks for its first bank instead.
constexpr int kAskedBank = 1;
constexpr int kStartBank = 0;
// Enough banks for an all file to hold more sets than there are banks; a store of 20 would
// make clearing it most of a run.
constexpr int kTopBank = 3;

// What a load that is refused must leave as it was.
struct Visible {
  int currentBank;
  std::vector<std::string> fileNames;
  std::vector<bool> savedFlags;
  std::array<DrumKit, 2> drumKits;
  VoiceFileHeader header;
  bool operator==(const Visible&) const = default;
};

Visible visibleOf(const Librarian& librarian) {
  Visible visible{librarian.currentBank, {}, {}, librarian.drumKits, librarian.kept.header};
  for (int b = 0; b <= librarian.store.topBank(); ++b) {
    visible.fileNames.push_back(librarian.store.fileName(b));
    visible.savedFlags.push_back(librarian.store.savedFlag(b));
  }
  return visible;
}

// A written file holds the loaded file as it was (short files padded with zeros), except the
// index, which is made anew from the records.
void checkWrittenBack(const Librarian& librarian, const Bytes& file) {
  using namespace voice_file;
  const Bytes written =
      voiceFileBytes(librarian, kAskedBank, carriesElements(librarian.kept.elementsHead));
  const std::span<const std::uint8_t> w(written);
  if (!readsAs(w.first(kIndex.offset), file, 0)) fail("header changed");
  if (!readsAs(w.subspan(kRecords.offset), file, kRecords.offset)) {
    fail("voices, kits or elements changed between load and write");
  }
  if (!sameBytes(w.subspan(kIndex.offset, kIndex.size),
                 indexOf(librarian.store.voices(kAskedBank)))) {
    fail("index entry does not match its record");
  }
}

// One load in the session the input runs; the keys of the loads before are gone.
void checkLoad(Librarian& librarian, CommandConsole& harness, const std::filesystem::path& path,
               const Bytes& file) {
  // The start-bank question of an all file: two refused answers, then a bank that always
  // fits. A file that is not recognised uses the first key for its pause.
  harness.keys.clearScript();
  harness.keys.typeLine("99");
  harness.keys.typeLine("-1");
  harness.keys.typeLine(std::to_string(kStartBank));
  const Visible before = visibleOf(librarian);
  LoadResult result{};
  try {
    result = loadFile(librarian, harness.console, path.string(), kAskedBank,
                      [&file](const std::filesystem::path&) {
                        return FileBytes{FileBytes::Status::Read, file, {}};
                      })
                 .result;
  } catch (const test::ScriptEnded&) {
    fail("the loader waited for more keys than any load needs");
  }
  const FileKind kind = fileKindOf(file);
  if (result == LoadResult::CannotOpen) fail("an existing file could not be opened");
  if (kind == FileKind::Unknown && result != LoadResult::NotRecognised) fail("stranger loaded");
  if (kind == FileKind::Voice && result != LoadResult::Loaded) fail("voice file refused");
  if (result != LoadResult::Loaded) {
    if (visibleOf(librarian) != before) fail("a file that was refused changed the librarian");
    return;
  }
  const int expectedBank = kind == FileKind::All ? kStartBank : kAskedBank;
  if (librarian.currentBank != expectedBank) fail("wrong bank on show after the load");
  if (!librarian.store.savedFlag(expectedBank)) fail("loaded bank not marked saved");
  if (kind == FileKind::Voice) checkWrittenBack(librarian, file);
}

// The file the dialogue looks up by name; what it holds comes from the reader.
const std::filesystem::path& placeholderFile() {
  static const std::filesystem::path path = [] {
    std::filesystem::path file = workFolder() / kFileName;
    if (writeWholeFile(file, {})) fail("cannot make the file to load");
    return file;
  }();
  return path;
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zem;
  const std::filesystem::path& path = fuzz::placeholderFile();
  // One librarian and one console for the four loads, as in a session that loads file after
  // file; each input starts again from a librarian as new.
  static Librarian librarian(fuzz::smallStore(fuzz::kTopBank));
  fuzz::makeAfresh(librarian);
  fuzz::CommandConsole harness;
  for (std::string_view prefix : fuzz::kPrefixes) {
    fuzz::Bytes file(prefix.begin(), prefix.end());
    file.insert(file.end(), data, data + size);
    fuzz::checkLoad(librarian, harness, path, file);
  }
  return 0;
}
