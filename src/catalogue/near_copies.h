#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/sqlite_db.h"
#include "library/voice_record.h"

// The index of near-copies: for each distinct sound, its hash and a 16-bit hash of each band of
// a fixed split of its 245 bytes into 9. Two sounds that differ in at most D bytes differ in at
// most D bands, so for D up to 8 they share at least 9 - D whole bands, and so those bands'
// hashes: a voice's near-copies are among the sounds whose band hashes match enough of its own.
// The index holds no sound bytes: the candidates are read again from their files and compared
// byte by byte, so that the index costs 26 bytes a distinct sound. Beyond 8 bytes every sound
// is read and compared.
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

/// The hash of each band of a sound (its kSoundLength bytes from `sound`): 16 bits a band,
/// enough to choose candidates that are then compared byte by byte.
using Bands = std::array<std::uint16_t, kBands>;
Bands bandsOf(const std::uint8_t* sound);

/// The index: the distinct sounds in chunks of up to kChunkSounds, one row a chunk, each with
/// its sounds' bands (little-endian 16-bit hashes, band by band: the first band's hash of each
/// sound, then the second band's, ...) and the sounds' hashes (8 bytes each, little-endian, in
/// the same order). A search reads the hashes of a chunk only when one of its sounds is a
/// candidate. A sound that no voice has any more stays until the
/// index is compacted; a search reads only the sounds that voices have.
inline constexpr const char* kBandsTable = R"(
CREATE TABLE sound_bands(
  chunk INTEGER PRIMARY KEY,
  bands BLOB NOT NULL,
  hashes BLOB NOT NULL
);
)";
inline constexpr std::size_t kChunkSounds = 4096;

/// The hashes of the indexed sounds whose bands match at least `sharedBands` of those given,
/// in order, each once.
std::vector<std::uint64_t> soundsSharingBands(const sqlite::Database& db, const Bands& bands,
                                              int sharedBands);

/// Keeps the index in step with a scan's voices, batch by batch: each new sound of a batch is
/// added once. A scan into an empty catalogue empties the index first and tells the sounds it
/// has added from those of its own earlier batches; any other asks whether a voice recorded
/// before the batch has the sound (through the index of the voices by sound).
class SoundIndex {
 public:
  SoundIndex(sqlite::Database& db, bool intoEmpty);
  void add(std::uint64_t soundHash, const Bands& bands);
  /// Puts the batch's new sounds in; the batch's voices have the ids from firstId on.
  void finish(std::int64_t firstId);

 private:
  void append(const std::vector<std::pair<std::uint64_t, Bands>>& sounds);

  sqlite::Database& db_;
  bool intoEmpty_;
  sqlite::Statement heldBefore_, put_;
  std::vector<std::pair<std::uint64_t, Bands>> batch_;
  std::vector<std::uint64_t> added_;  // the sounds added into an empty catalogue, in order
  // The last chunk, which the next sounds fill up, once read.
  std::optional<std::int64_t> lastChunk_;
  std::vector<std::uint16_t> lastBands_;  // band by band
  std::string lastHashes_;
};

/// Writes the index anew with only the sounds that voices have, each once.
void compactBands(sqlite::Database& db);

}  // namespace zem::near_copies
