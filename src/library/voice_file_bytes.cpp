#include "library/voice_file_bytes.h"

#include <algorithm>
#include <span>

#include "library/librarian.h"
#include "library/voice_file_format.h"

namespace zem {

std::vector<std::uint8_t> voiceFileBytes(const Librarian& librarian, int bank, bool withElements) {
  using namespace voice_file;
  std::vector<std::uint8_t> out(withElements ? kSizeWithElements : kSizeWithoutElements);
  const auto put = [&out](std::size_t offset, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  // A header kept from a voice file already starts with the magic; a bank written before any
  // voice file was loaded needs it too, or the file could never be loaded again.
  VoiceFileHeader header = librarian.kept.header;
  std::copy(kVoiceMagic.begin(), kVoiceMagic.end(), header.begin());
  put(kHeader.offset, header);
  const auto& voices = librarian.store.voices(bank);
  for (std::size_t v = 0; v < voices.size(); ++v) {
    // The index is made from the records as they are now, so that renamed, copied or sorted
    // voices show in it exactly as in the records.
    put(kIndex.offset + v * kIndexEntrySize, indexEntryOf(voices[v]));
  }
  // The records lie back to back in the file as in the bank, so they go in one piece.
  static_assert(sizeof(voices) == kRecords.size);
  put(kRecords.offset, {reinterpret_cast<const std::uint8_t*>(voices.data()), sizeof(voices)});
  for (std::size_t k = 0; k < kDrumKits.size(); ++k) {
    put(kDrumKits[k].offset, librarian.drumKits[k]);
  }
  if (withElements) {
    put(kElements.offset, librarian.kept.elements);
  } else {
    put(kElementsHead.offset, librarian.kept.elementsHead);
  }
  return out;
}

}  // namespace zem
