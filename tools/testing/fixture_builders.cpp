/*
 * Makes the keyboard's files in two stages: the make functions fill structures with names and
 * seeded pattern bytes, and the Bytes functions lay those out as file images. Equal arguments give
 * equal bytes, since nothing but the seeds and tags feeds them. Pattern bytes are laid down first
 * and the meaningful fields written over them, an order that must stay or the names and markers
 * are lost. Song and all files share voiceSetBytes, so a set has the same bytes in both.
 */
#include "testing/fixture_builders.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/text_forms.h"

namespace zem::fixtures {
namespace {

constexpr std::array<std::string_view, kCategoryCount> kCategoryWords = {
    "Init",   "Piano", "Clav",   "Organ", "Guitar", "Bass",  "String",
    "Ensmbl", "Brass", "Reed",   "Pipe",  "Lead",   "Pad",   "Effect",
    "Ethnic", "Perc",  "SndEff", "Drums", "SynCmp", "Voice", "Combi"};

constexpr std::size_t kSongDataBeforeSet = 3;
constexpr std::size_t kSongDataAfterSet = 2;

// Overwrites in place and never grows the vector, so the caller must have sized it to hold offset
// plus the bytes.
void put(std::vector<std::uint8_t>& out, std::size_t offset, std::span<const std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

void putText(std::span<std::uint8_t> out, std::string_view text) {
  std::copy(text.begin(), text.end(), out.begin());
}

// Records of song data that stand between the sets of a song or all file.
void appendRecords(std::vector<std::uint8_t>& out, std::size_t count, std::uint32_t seed) {
  // Whole records only, so that whatever is appended next still starts on a multiple of
  // kSearchRecordSize.
  std::vector<std::uint8_t> records(count * voice_set::kSearchRecordSize);
  fillPattern(records, seed);
  out.insert(out.end(), records.begin(), records.end());
}

std::vector<std::uint8_t> headerRecord(std::string_view magic) {
  std::vector<std::uint8_t> record(voice_set::kSearchRecordSize, ' ');
  putText(record, magic);
  return record;
}

}  // namespace

void fillPattern(std::span<std::uint8_t> bytes, std::uint32_t seed) {
  // The added 1 gives seed 0 a non-zero start. The multiplication wraps at 32 bits, which unsigned
  // arithmetic defines.
  std::uint32_t state = seed * 2654435761u + 1u;
  for (std::uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    byte = static_cast<std::uint8_t>(state >> 24);
  }
}

VoiceRecord makeVoice(std::string_view name, int category, std::uint32_t seed) {
  VoiceRecord record;
  fillPattern(record, seed);
  setVoiceName(record, name);
  setVoiceCategory(record, category);
  return record;
}

VoiceSetContents makeVoiceSet(std::string_view tag, std::uint32_t seed) {
  VoiceSetContents set;
  for (std::size_t v = 0; v < set.voices.size(); ++v) {
    // The category cycles while the count goes up once per cycle: voice 1 is "Piano A1" for tag
    // "A", voice 22 "Piano A2" and voice 127 "Piano A7".
    const std::size_t category = v % kCategoryWords.size();
    const std::string name = std::string(kCategoryWords[category]) + " " + std::string(tag) +
                             std::to_string(v / kCategoryWords.size() + 1);
    // Steps of 1000 between sets keep the voice seeds of neighbouring sets apart, as v stays below
    // 1000.
    set.voices[v] =
        makeVoice(name, static_cast<int>(category), seed * 1000u + static_cast<std::uint32_t>(v));
  }
  // The kit command shows bytes 1 to 10 of kit 1 and bytes 3 to 12 of kit 2.
  const std::array<std::string, 2> kitNames = {
      fixedWidth(std::string(tag) + " Kit One", 12),
      "  " + fixedWidth(std::string(tag) + " Kit Two", 10)};
  for (std::size_t k = 0; k < set.drumKits.size(); ++k) {
    fillPattern(set.drumKits[k], seed * 7u + static_cast<std::uint32_t>(k));
    putText(set.drumKits[k], kitNames[k]);
  }
  return set;
}

VoiceFileContents makeVoiceFile(std::string_view tag, std::uint32_t seed, bool withElements) {
  using voice_file::kElementsRunA, voice_file::kElementsRunB;
  VoiceFileContents file;
  fillPattern(file.header, seed + 11u);
  putText(file.header, voice_set::kMarker);
  file.set = makeVoiceSet(tag, seed);
  fillPattern(file.elementsHead, seed + 13u);
  const auto runA = file.elementsHead.begin() + kElementsRunA.offset;
  // Run B becomes a copy of run A, so without elements the two runs are equal.
  std::copy_n(runA, kElementsRunA.size, file.elementsHead.begin() + kElementsRunB.offset);
  if (withElements) {
    // A byte never equals its own complement, so this one change makes the runs differ whatever
    // the pattern gave. It must come before the head is copied into the elements block, or the two
    // heads would disagree.
    file.elementsHead[kElementsRunB.offset] = static_cast<std::uint8_t>(~*runA);
    InternalElements elements;
    fillPattern(elements, seed + 17u);
    std::copy(file.elementsHead.begin(), file.elementsHead.end(), elements.begin());
    file.elements = elements;
  }
  return file;
}

std::vector<std::uint8_t> voiceFileBytes(const VoiceFileContents& file) {
  std::vector<std::uint8_t> out(file.elements ? voice_file::kSizeWithElements
                                              : voice_file::kSizeWithoutElements);
  put(out, voice_file::kHeader.offset, file.header);
  for (std::size_t v = 0; v < file.set.voices.size(); ++v) {
    // Deriving the index entry from the record keeps the two in step.
    put(out, voice_file::kIndex.offset + v * voice_file::kIndexEntrySize,
        indexEntryOf(file.set.voices[v]));
    put(out, voice_file::kRecords.offset + v * voice_file::kRecordSize, file.set.voices[v]);
  }
  for (std::size_t k = 0; k < file.set.drumKits.size(); ++k) {
    put(out, voice_file::kDrumKits[k].offset, file.set.drumKits[k]);
  }
  put(out, voice_file::kElementsHead.offset, file.elementsHead);
  if (file.elements) {
    // The block's first bytes repeat the head just written, so only the rest is added; the head in
    // the file comes from elementsHead.
    put(out, voice_file::kElementsHead.end(),
        std::span(*file.elements).subspan(voice_file::kElementsHead.size));
  }
  return out;
}

std::vector<std::uint8_t> voiceSetBytes(const VoiceSetContents& set) {
  std::vector<std::uint8_t> out(voice_set::kSize);
  fillPattern(std::span(out).first(voice_set::kHeader.size), 19u);
  putText(out, voice_set::kMarker);
  for (std::size_t v = 0; v < set.voices.size(); ++v) {
    put(out, voice_set::kRecords.offset + v * sizeof(VoiceRecord), set.voices[v]);
  }
  for (std::size_t k = 0; k < set.drumKits.size(); ++k) {
    put(out, voice_set::kDrumKits[k].offset, set.drumKits[k]);
  }
  return out;
}

std::vector<std::uint8_t> songFileBytes(const VoiceSetContents& set, std::size_t recordsBefore) {
  std::vector<std::uint8_t> out = headerRecord(kSongMagic);
  // This count shifts the set: with 4 records before it, the set starts 5 records into the file,
  // and with 0 right behind the header record.
  appendRecords(out, recordsBefore, 23u);
  const std::vector<std::uint8_t> setBytes = voiceSetBytes(set);
  out.insert(out.end(), setBytes.begin(), setBytes.end());
  appendRecords(out, kSongDataAfterSet, 29u);
  return out;
}

std::vector<std::uint8_t> allFileBytes(std::span<const VoiceSetContents> sets) {
  std::vector<std::uint8_t> out = headerRecord(kAllMagic);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    // The seed changes with the index, so the song data differs from set to set. Nothing follows
    // the last set, and without sets the file is its header record alone.
    appendRecords(out, kSongDataBeforeSet, 31u + static_cast<std::uint32_t>(i));
    const std::vector<std::uint8_t> setBytes = voiceSetBytes(sets[i]);
    out.insert(out.end(), setBytes.begin(), setBytes.end());
  }
  return out;
}

}  // namespace zem::fixtures
