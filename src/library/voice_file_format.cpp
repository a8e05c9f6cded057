#include "library/voice_file_format.h"

#include <algorithm>

namespace zem {
namespace {

// Copies size bytes from offset into out; whatever lies beyond the end of the file is zero,
// as the keyboard reads a short file.
void copyOut(std::span<const std::uint8_t> bytes, std::size_t offset, std::span<std::uint8_t> out) {
  std::size_t count = 0;
  if (offset < bytes.size()) {
    count = std::min(out.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), std::uint8_t{0});
}

template <std::size_t N>
std::array<std::uint8_t, N> block(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::array<std::uint8_t, N> out;
  copyOut(bytes, offset, out);
  return out;
}

// The marker search asks this of every record of a file: the first byte alone tells most
// records apart, and the rest is compared in one go.
bool startsWith(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  if (offset > bytes.size() || bytes.size() - offset < text.size()) return false;
  const std::string_view piece(reinterpret_cast<const char*>(bytes.data()) + offset, text.size());
  return !piece.empty() && piece.front() == text.front() && piece == text;
}

// The voices and kits of a set whose layout starts at base.
VoiceSetContents readSet(std::span<const std::uint8_t> bytes, std::size_t base, ByteSpan records,
                         const std::array<ByteSpan, 2>& kits) {
  VoiceSetContents set;
  // The records lie back to back in the file as in the set, so they are copied in one go.
  static_assert(sizeof(set.voices) == voice_file::kRecords.size);
  copyOut(bytes, base + records.offset,
          {reinterpret_cast<std::uint8_t*>(set.voices.data()), sizeof(set.voices)});
  for (std::size_t k = 0; k < kits.size(); ++k) {
    copyOut(bytes, base + kits[k].offset, set.drumKits[k]);
  }
  return set;
}

}  // namespace

FileKind fileKindOf(std::span<const std::uint8_t> bytes) {
  constexpr std::array<std::pair<std::string_view, FileKind>, 3> kKinds{{
      {kVoiceMagic, FileKind::Voice},
      {kSongMagic, FileKind::Song},
      {kAllMagic, FileKind::All},
  }};
  for (const auto& [magic, kind] : kKinds) {
    if (startsWith(bytes, 0, magic)) return kind;
  }
  return FileKind::Unknown;
}

bool carriesElements(const ElementsHead& head) {
  using voice_file::kElementsRunA, voice_file::kElementsRunB;
  return !std::equal(head.begin() + kElementsRunA.offset, head.begin() + kElementsRunA.end(),
                     head.begin() + kElementsRunB.offset);
}

VoiceFileContents parseVoiceFile(std::span<const std::uint8_t> bytes) {
  VoiceFileContents file;
  file.header = block<VoiceFileHeader{}.size()>(bytes, voice_file::kHeader.offset);
  // The index section only repeats the start of each record, so it is passed over.
  file.set = readSet(bytes, 0, voice_file::kRecords, voice_file::kDrumKits);
  file.elementsHead = block<ElementsHead{}.size()>(bytes, voice_file::kElementsHead.offset);
  if (carriesElements(file.elementsHead)) {
    file.elements = block<InternalElements{}.size()>(bytes, voice_file::kElements.offset);
  }
  return file;
}

bool isVoiceSetMarker(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return startsWith(bytes, offset, voice_set::kMarker);
}

std::vector<std::size_t> findVoiceSets(std::span<const std::uint8_t> bytes, std::size_t most) {
  std::vector<std::size_t> sets;
  for (std::size_t at = 0; sets.size() < most && at < bytes.size();) {
    if (isVoiceSetMarker(bytes, at)) {
      sets.push_back(at);
      at += voice_set::kSize;
    } else {
      at += voice_set::kSearchRecordSize;
    }
  }
  return sets;
}

VoiceSetContents parseVoiceSet(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return readSet(bytes, offset, voice_set::kRecords, voice_set::kDrumKits);
}

}  // namespace zem
