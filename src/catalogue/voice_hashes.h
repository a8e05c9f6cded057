#pragma once

#include <cstdint>

#include "library/voice_record.h"

namespace zem {

/// XXH3-64 of a voice's sound: bytes 12 to 256, so that the same sound under another name or
/// category hashes the same.
std::uint64_t soundHash(const VoiceRecord& record);
std::uint64_t soundHash(const std::uint8_t* record);

/// XXH3-64 of all 256 bytes of a voice.
std::uint64_t voiceHash(const VoiceRecord& record);
std::uint64_t voiceHash(const std::uint8_t* record);

}  // namespace zem
