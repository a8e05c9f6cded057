#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "catalogue/sqlite_db.h"
#include "library/voice_record.h"

// The index of near-copies: each distinct sound once with its 245 bytes, and the hashes of a
// fixed split of those bytes into 9 bands. Two sounds that differ in at most D bytes differ in
// at most D bands, so for D up to 8 they share at least 9 - D whole bands: a voice's near-copies
// are among the sounds that share a band with it. Beyond 8 bytes every sound is compared; the
// index is kept to 9 bands because each band is a row of the index for every distinct sound.
namespace zem::near_copies {

/// The most bytes that may differ, wherever it is asked.
inline constexpr int kMostDifference = 32;
inline constexpr int kDefaultDifference = 8;
inline constexpr int kBands = kDefaultDifference + 1;

/// Bytes 12 to 256 of a record.
using SoundBytes = std::array<std::uint8_t, kSoundLength>;

SoundBytes soundOf(const VoiceRecord& record);
VoiceRecord recordOf(const SoundBytes& sound);

/// The first byte of a split of the sound into `parts` parts (0-based, of the sound bytes);
/// part `parts` gives the end.
int partStart(int part, int parts);

/// The hash of band `band` of a sound, with the band's number in it: 32 bits, which are
/// enough to choose candidates that are then compared byte by byte.
std::int64_t bandKey(const SoundBytes& sound, int band);

/// The index of the bands: the sounds (their ids in sounds) that have each band's key.
inline constexpr const char* kBandsTable = R"(
CREATE TABLE sound_bands(
  band_key INTEGER NOT NULL,
  sound INTEGER NOT NULL,
  PRIMARY KEY (band_key, sound)
) WITHOUT ROWID;
)";

/// Whether the catalogue holds the index of the bands: a first scan into an empty catalogue
/// leaves it out until its end, and a stopped one leaves none.
bool haveBands(const sqlite::Database& db);

/// Makes the index of the bands from the sounds, unless it is there: in one sorted pass, which
/// costs a fraction of keeping it sound by sound.
void makeBands(sqlite::Database& db);
void dropBands(sqlite::Database& db);

/// Keeps the catalogue's sounds and bands in step with its voices, for a scan's writer: each
/// recorded voice's sound is added, and at the end of a batch the sounds no voice has any more
/// go. Without the index of the bands, only the sounds are kept.
class SoundIndex {
 public:
  explicit SoundIndex(sqlite::Database& db);
  void add(const SoundBytes& sound, std::uint64_t soundHash);
  void finish();

 private:
  sqlite::Database& db_;
  sqlite::Statement sound_, band_;
  std::optional<bool> bands_;  // whether the index of the bands is there, asked once a batch
};

}  // namespace zem::near_copies
