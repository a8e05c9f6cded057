#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zem {

/// One voice: bytes 1 to 10 the name, byte 11 the category, 12 to 256 sound parameters.
using VoiceRecord = std::array<std::uint8_t, 256>;
/// Bytes 1 to 16 of a record as they stand in a voice file's index section.
using VoiceIndexEntry = std::array<std::uint8_t, 16>;
/// Opaque drum-kit data.
using DrumKit = std::array<std::uint8_t, 784>;

inline constexpr std::size_t kNameLength = 10;
inline constexpr std::size_t kCategoryByte = 10;  // 0-based offset of byte 11
inline constexpr std::size_t kSoundStart = 11;    // 0-based offset of byte 12, the first parameter
inline constexpr int kSoundLength = 245;          // bytes 12 to 256
inline constexpr int kVoicesPerBank = 128;
inline constexpr int kCategoryCount = 21;

std::string voiceName(const VoiceRecord& record);
/// The first 10 characters of the text, padded on the right with blanks.
void setVoiceName(VoiceRecord& record, std::string_view text);
int voiceCategory(const VoiceRecord& record);
void setVoiceCategory(VoiceRecord& record, int category);
/// The two-letter code of a category byte; "??" for a byte above 20.
std::string categoryCode(int category);
/// The category byte of a two-letter code, upper and lower case alike.
std::optional<int> categoryOfCode(std::string_view code);
/// Name "----------" and category 0; the parameters stay.
void blankVoice(VoiceRecord& record);
void copyVoice(const VoiceRecord& source, VoiceRecord& target);
bool sameVoice(const VoiceRecord& a, const VoiceRecord& b);
/// Bytes 12 to 256 equal: the same sound, whatever the names and categories.
bool sameSound(const VoiceRecord& a, const VoiceRecord& b);
/// How many of the sound bytes (12 to 256) differ between the two voices: 0 to 245.
int soundDifference(const VoiceRecord& a, const VoiceRecord& b);
VoiceIndexEntry indexEntryOf(const VoiceRecord& record);

}  // namespace zem
