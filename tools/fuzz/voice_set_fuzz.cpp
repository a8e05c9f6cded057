// Any bytes as a song or all file for the pure voice-set search and reader. The search must
// find every marker on a record boundary that lies outside the sets found before it, up to the
// number asked for; each set must read as the bytes behind its marker, with zeros past the end
// of the file; and the sets put into consecutive banks, as an all file is loaded, must be there.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "library/librarian.h"
#include "library/load_apply.h"
#include "library/voice_file_format.h"
#include "text/text_forms.h"

namespace zem::fuzz {
namespace {

using Bytes = std::span<const std::uint8_t>;
using voice_set::kSearchRecordSize;

constexpr std::string_view kPath = "songs/FUZZ.A1A";
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// No marker on a record boundary from `from` up to `to`. The first byte is looked at here, so
// that the check costs less than the search it checks.
bool noMarkerBetween(Bytes file, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; at += kSearchRecordSize) {
    if (file[at] == voice_set::kMarker.front() && isVoiceSetMarker(file, at)) return false;
  }
  return true;
}

void checkSearch(Bytes file, const std::vector<std::size_t>& sets) {
  std::size_t searchFrom = 0;
  for (std::size_t at : sets) {
    if (at % kSearchRecordSize != 0) fail("a set found off a record boundary");
    if (at < searchFrom) fail("a set found inside the set before it");
    if (!isVoiceSetMarker(file, at)) fail("a set found without its marker");
    if (!noMarkerBetween(file, searchFrom, at)) fail("the search passed over a marker");
    searchFrom = at + voice_set::kSize;
  }
  if (!noMarkerBetween(file, searchFrom, file.size())) fail("the search stopped too soon");
  // Searches that stop early, as the loader's do: none, and one set for a song file when
  // there are more.
  for (std::size_t most : {0, 1}) {
    if (most > 0 && most >= sets.size()) continue;
    const std::vector<std::size_t> some = findVoiceSets(file, most);
    if (some.size() != most || !std::equal(some.begin(), some.end(), sets.begin())) {
      fail("a search for fewer sets does not find the first of them");
    }
  }
}

// The voices of a set (or of the bank it went into) are the bytes behind its marker.
bool voicesRead(const std::array<VoiceRecord, kVoicesPerBank>& voices, Bytes file,
                std::size_t marker) {
  return readsAs(recordBytes(voices), file, marker + voice_set::kRecords.offset);
}

// The drum kits of a set (or the librarian's after the set was loaded) are the set's.
bool drumKitsRead(const std::array<DrumKit, 2>& drumKits, Bytes file, std::size_t marker) {
  for (std::size_t k = 0; k < drumKits.size(); ++k) {
    if (!readsAs(drumKits[k], file, marker + voice_set::kDrumKits[k].offset)) return false;
  }
  return true;
}

void checkVoiceSets(Bytes file) {
  // A few banks are enough to load sets one after another, as an all file fills them.
  static Librarian librarian(smallStore(3));
  const std::vector<std::size_t> sets = findVoiceSets(file, kNoLimit);
  checkSearch(file, sets);
  if (sets.empty()) return;
  const std::size_t banks =
      std::min(sets.size(), static_cast<std::size_t>(librarian.store.topBank()) + 1);
  for (std::size_t i = 0; i < banks; ++i) {
    const VoiceSetContents set = parseVoiceSet(file, sets[i]);
    if (!voicesRead(set.voices, file, sets[i])) fail("the voices of a set misread");
    if (!drumKitsRead(set.drumKits, file, sets[i])) fail("the drum kits of a set misread");
    applyVoiceSet(librarian, static_cast<int>(i), set, kPath);
  }
  for (std::size_t i = 0; i < banks; ++i) {
    const int bank = static_cast<int>(i);
    if (!voicesRead(librarian.store.voices(bank), file, sets[i])) {
      fail("a set did not reach its bank, or a later set overwrote it");
    }
    if (librarian.store.fileName(bank) != fixedWidth(fileNameFromPath(kPath), 12)) {
      fail("a loaded bank does not carry the file's name");
    }
    if (!librarian.store.savedFlag(bank)) fail("a loaded bank is not marked saved");
  }
  if (!drumKitsRead(librarian.drumKits, file, sets[banks - 1])) {
    fail("the drum kits are not the last set's");
  }
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zem::fuzz::checkVoiceSets({data, size});
  return 0;
}
