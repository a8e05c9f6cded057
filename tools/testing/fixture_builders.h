#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "library/voice_file_format.h"

// Byte images of the keyboard's files, made from the layouts alone: the demo files for
// `make run` and the fixtures of the tests.
namespace zem::fixtures {

/// Bytes that follow from a seed, the same on every run.
void fillPattern(std::span<std::uint8_t> bytes, std::uint32_t seed);

/// A voice with a name, a category and parameter bytes that follow from the seed.
VoiceRecord makeVoice(std::string_view name, int category, std::uint32_t seed);

/// 128 voices over all 21 categories, named after their category, the tag and a count
/// ("Piano A1"), and two drum kits whose names show where the kit command reads them.
VoiceSetContents makeVoiceSet(std::string_view tag, std::uint32_t seed);

/// A voice file's pieces; with elements, the head's two runs differ and the elements block
/// begins with the head.
VoiceFileContents makeVoiceFile(std::string_view tag, std::uint32_t seed, bool withElements);

/// A voice file: header, index entries made from the records, records, kits, then the head
/// (36,864 bytes) or the head and the rest of the elements block (53,248 bytes).
std::vector<std::uint8_t> voiceFileBytes(const VoiceFileContents& file);

/// A voice set as song and all files carry it: marker, seven header records, voices, kits.
std::vector<std::uint8_t> voiceSetBytes(const VoiceSetContents& set);

/// A song file: its header record and `recordsBefore` more records, the set, two records.
std::vector<std::uint8_t> songFileBytes(const VoiceSetContents& set, std::size_t recordsBefore);

/// An all file: its header record, then each set behind three records of song data.
std::vector<std::uint8_t> allFileBytes(std::span<const VoiceSetContents> sets);

}  // namespace zem::fixtures
