#pragma once

#include <array>
#include <cstdint>

#include "catalogue/sqlite_db.h"
#include "library/voice_record.h"

// The index of near-copies: each distinct sound once with its 245 bytes, and the hashes of a
// fixed split of those bytes into 33 bands. Two sounds that differ in at most D bytes (D up to
// 32) differ in at most D bands, so they share at least 33 - D whole bands.
namespace zem::near_copies {

/// The most bytes that may differ, wherever it is asked.
inline constexpr int kMostDifference = 32;
inline constexpr int kDefaultDifference = 8;
inline constexpr int kBands = kMostDifference + 1;

/// Bytes 12 to 256 of a record.
using SoundBytes = std::array<std::uint8_t, kSoundLength>;

SoundBytes soundOf(const VoiceRecord& record);
VoiceRecord recordOf(const SoundBytes& sound);

/// The first byte of a split of the sound into `parts` parts (0-based, of the sound bytes);
/// part `parts` gives the end.
int partStart(int part, int parts);

/// The hash of band `band` (0 to 32) of a sound, with the band's number in it.
std::int64_t bandKey(const SoundBytes& sound, int band);

/// Keeps the catalogue's sounds and bands in step with its voices, for a scan's writer: each
/// recorded voice's sound is added, and at the end the sounds no voice has any more go.
class SoundIndex {
 public:
  explicit SoundIndex(sqlite::Database& db);
  void add(const SoundBytes& sound, std::uint64_t soundHash);
  void finish();

 private:
  sqlite::Database& db_;
  sqlite::Statement sound_, band_;
};

}  // namespace zem::near_copies
