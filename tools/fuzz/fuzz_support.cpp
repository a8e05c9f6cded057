#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace zem::fuzz {

CommandConsole::CommandConsole() {
  // The console starts with 43 blank rows, as the switch to 43 rows leaves them.
  console.setColours(Colour::Cyan, Colour::Black);
  console.setTextWindow(37, 42);
  console.moveCursor(42, 1);
}

namespace {

class ScopedFolder {
 public:
  ScopedFolder() {
    // A folder in memory where there is one: on a journalling disk every file rewritten in
    // place waits for the journal, which would make the file I/O most of each run.
    const std::filesystem::path inMemory = "/dev/shm";
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory(inMemory, error)
                                           ? inMemory
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zembrava-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("no temporary folder");
    path_ = pattern;
  }
  ~ScopedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& workFolder() {
  static const ScopedFolder folder;
  return folder.path();
}

InWorkFolder::InWorkFolder() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(workFolder());
}

InWorkFolder::~InWorkFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

BankStore smallStore(int topBank) {
  // createStore settles one bank below the largest size that fits, and keeps a scratch bank
  // behind the last: banks 0 to topBank + 1 and the scratch bank must fit, no more.
  const auto fits = static_cast<std::size_t>(topBank) + 3;
  return BankStore::createStore([fits](std::size_t banks) {
    if (banks > fits) throw std::bad_alloc();
    return std::vector<std::array<VoiceRecord, kVoicesPerBank>>(banks);
  });
}

void makeAfresh(Librarian& librarian) {
  BankStore& store = librarian.store;
  for (int b = 0; b <= store.scratchBank(); ++b) store.setVoices(b, {});
  for (int b = 0; b <= store.topBank(); ++b) {
    store.setFileName(b, Bank{}.fileName);
    store.markSaved(b);
  }
  librarian = Librarian(std::move(store));
}

bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool readsAs(std::span<const std::uint8_t> piece, std::span<const std::uint8_t> file,
             std::size_t at) {
  const std::size_t inFile = at < file.size() ? std::min(piece.size(), file.size() - at) : 0;
  if (!sameBytes(piece.first(inFile), file.subspan(std::min(at, file.size()), inFile))) {
    return false;
  }
  // Compared with zeros a block at a time: a test byte by byte would be most of a run.
  static constexpr std::array<std::uint8_t, 4096> kZeros{};
  for (auto rest = piece.subspan(inFile); !rest.empty();) {
    const std::size_t block = std::min(rest.size(), kZeros.size());
    if (!sameBytes(rest.first(block), std::span(kZeros).first(block))) return false;
    rest = rest.subspan(block);
  }
  return true;
}

std::array<std::uint8_t, voice_file::kIndex.size> indexOf(
    const std::array<VoiceRecord, kVoicesPerBank>& voices) {
  // Each entry is the first bytes of its record, as the layout has it.
  std::array<std::uint8_t, voice_file::kIndex.size> index;
  for (std::size_t v = 0; v < voices.size(); ++v) {
    std::copy_n(voices[v].begin(), voice_file::kIndexEntrySize,
                index.begin() + v * voice_file::kIndexEntrySize);
  }
  return index;
}

std::span<const std::uint8_t> recordBytes(const std::array<VoiceRecord, kVoicesPerBank>& voices) {
  return {reinterpret_cast<const std::uint8_t*>(voices.data()), sizeof(voices)};
}

std::string_view betweenBlanks(std::string_view typed) {
  const std::size_t first = typed.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return typed.substr(first, typed.find_last_not_of(' ') + 1 - first);
}

void fail(const char* why) {
  std::fprintf(stderr, "fuzz check failed: %s\n", why);
  std::abort();
}

}  // namespace zem::fuzz
