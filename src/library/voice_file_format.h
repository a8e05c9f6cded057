#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "library/voice_record.h"

namespace zem {

/// Where a piece lies in a file or a voice set: its 0-based offset and its size in bytes.
struct ByteSpan {
  std::size_t offset;
  std::size_t size;
  constexpr std::size_t end() const { return offset + size; }
};

/// The first 128 bytes of a voice file.
using VoiceFileHeader = std::array<std::uint8_t, 128>;
/// The 352 bytes after the drum kits of a voice file.
using ElementsHead = std::array<std::uint8_t, 352>;
/// The keyboard's internal elements: the whole tail of a voice file from its elements head.
using InternalElements = std::array<std::uint8_t, 16736>;

/// No file of the keyboard's is larger than the largest floppy disk it takes (2.88 MB), so a
/// larger file is none of its files and is not read past this size.
inline constexpr std::size_t kLargestFileSize = 2'949'120;

/// The first bytes of a file tell its kind.
inline constexpr std::size_t kMagicLength = 9;
inline constexpr std::string_view kVoiceMagic = "#A0147VCE";
inline constexpr std::string_view kSongMagic = "#A0147SNG";
inline constexpr std::string_view kAllMagic = "#A0147ALL";

/// Layout of a voice file (.A1V).
namespace voice_file {
inline constexpr ByteSpan kHeader{0, 128};
/// One 16-byte index entry per voice; the keyboard rebuilds it from the records.
inline constexpr ByteSpan kIndex{128, 2048};
inline constexpr std::size_t kIndexEntrySize = 16;
inline constexpr ByteSpan kRecords{2176, 32768};
inline constexpr std::size_t kRecordSize = 256;
inline constexpr std::array<ByteSpan, 2> kDrumKits{{{34944, 784}, {35728, 784}}};
inline constexpr ByteSpan kElementsHead{36512, 352};
inline constexpr ByteSpan kElements{36512, 16736};
inline constexpr std::size_t kSizeWithoutElements = 36864;
inline constexpr std::size_t kSizeWithElements = 53248;
/// The two runs of the elements head that differ exactly when internal elements follow.
inline constexpr ByteSpan kElementsRunA{96, 16};
inline constexpr ByteSpan kElementsRunB{116, 16};
}  // namespace voice_file

/// Layout of a voice set inside a song or all file.
namespace voice_set {
/// Song and all files are searched in records of this size for the marker.
inline constexpr std::size_t kSearchRecordSize = 16;
inline constexpr std::string_view kMarker = "#A0147VCE  v1.00";
/// The marker's record and seven more header records, read past.
inline constexpr ByteSpan kHeader{0, 128};
inline constexpr ByteSpan kRecords{128, 32768};
inline constexpr std::array<ByteSpan, 2> kDrumKits{{{32896, 784}, {33680, 784}}};
inline constexpr std::size_t kSize = 34464;
}  // namespace voice_set

static_assert(voice_file::kIndex.size == kVoicesPerBank * voice_file::kIndexEntrySize);
static_assert(voice_file::kRecords.size == kVoicesPerBank * sizeof(VoiceRecord));
static_assert(voice_file::kDrumKits[1].end() == voice_file::kElementsHead.offset);
static_assert(voice_file::kElementsHead.end() == voice_file::kSizeWithoutElements);
static_assert(voice_file::kElements.end() == voice_file::kSizeWithElements);
static_assert(voice_set::kDrumKits[1].end() == voice_set::kSize);
static_assert(voice_set::kSize % voice_set::kSearchRecordSize == 0);

/// What the first bytes of a file say it is.
enum class FileKind { Voice, Song, All, Unknown };

/// The voices and drum kits of a voice file or of one voice set.
struct VoiceSetContents {
  std::array<VoiceRecord, kVoicesPerBank> voices{};
  std::array<DrumKit, 2> drumKits{};
};

/// A voice file as the librarian reads it.
struct VoiceFileContents {
  VoiceFileHeader header{};
  VoiceSetContents set;
  ElementsHead elementsHead{};
  std::optional<InternalElements> elements;  ///< only when the elements test says so
};

/// The kind of a file from its first 9 bytes, compared exactly.
FileKind fileKindOf(std::span<const std::uint8_t> bytes);

/// True when the head's two runs differ, which means internal elements follow it.
bool carriesElements(const ElementsHead& head);

/// Reads a voice file; bytes past the end of the file read as zeros.
VoiceFileContents parseVoiceFile(std::span<const std::uint8_t> bytes);

/// True when the 16-byte record at offset is the voice-set marker.
bool isVoiceSetMarker(std::span<const std::uint8_t> bytes, std::size_t offset);

/// Offsets of up to `most` voice sets, each search for a marker going on after the set before.
std::vector<std::size_t> findVoiceSets(std::span<const std::uint8_t> bytes, std::size_t most);

/// Reads the voice set whose marker is at offset; bytes past the end of the file read as zeros.
VoiceSetContents parseVoiceSet(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace zem
