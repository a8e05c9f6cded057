#include "catalogue/voice_hashes.h"

#include <xxhash.h>

namespace zem {
namespace {

// The sound starts after the name and the category byte.
constexpr std::size_t kSoundOffset = kCategoryByte + 1;

}  // namespace

std::uint64_t soundHash(const std::uint8_t* record) {
  return XXH3_64bits(record + kSoundOffset, sizeof(VoiceRecord) - kSoundOffset);
}

std::uint64_t soundHash(const VoiceRecord& record) {
  return soundHash(record.data());
}

std::uint64_t voiceHash(const std::uint8_t* record) {
  return XXH3_64bits(record, sizeof(VoiceRecord));
}

std::uint64_t voiceHash(const VoiceRecord& record) {
  return voiceHash(record.data());
}

}  // namespace zem
