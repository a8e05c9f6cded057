/*
 * Finds sounds that are nearly alike by cutting each into kBands parts, hashing every part to 16
 * bits and counting how many hashes two sounds share. The hashes lie in the table sound_bands in
 * chunks of many sounds, one BLOB for the band hashes and one for the sound hashes, and a sound
 * has the same place in both. A search reads the bands of each chunk and looks up sound hashes
 * only where something matched. SoundIndex fills the table: add gathers a batch, finish drops
 * repeats and sounds already held, and append extends the last chunk. compactBands rebuilds the
 * table through the same path.
 */
#include "catalogue/near_copies.h"

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

namespace zem::near_copies {
namespace {

// Widths as stored in the BLOBs. Chunks are copied straight into 16-bit numbers, so kBandBytes
// must stay the size of one.
constexpr int kBandBytes = 2;
constexpr int kHashBytes = 8;

// Lowest byte first on every machine: 0x1234 in two bytes is stored as 34 12.
void appendLittle(std::string& to, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) to.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

std::uint64_t little(const std::uint8_t* from, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8U | from[i];
  return value;
}

std::uint64_t littleAt(std::string_view from, std::size_t at, int bytes) {
  return little(reinterpret_cast<const std::uint8_t*>(from.data() + at), bytes);
}

// Band hashes read as the bytes lie (little-endian) made numbers of this machine's order.
void fromLittleEndian(std::vector<std::uint16_t>& bands) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::uint16_t& band : bands) {
      band = static_cast<std::uint16_t>(
          little(reinterpret_cast<const std::uint8_t*>(&band), kBandBytes));
    }
  }
}

// The band hashes a chunk holds, band by band: each band's hashes of every sound of the chunk.
std::vector<std::uint16_t> bandsOfChunk(std::string_view held) {
  std::vector<std::uint16_t> bands(held.size() / kBandBytes);
  std::memcpy(bands.data(), held.data(), bands.size() * kBandBytes);
  fromLittleEndian(bands);
  return bands;
}

Bands bandsAt(const std::vector<std::uint16_t>& chunk, std::size_t sound) {
  const std::size_t sounds = chunk.size() / kBands;
  Bands bands{};
  // All of band 0 comes first, then all of band 1: in a chunk of 100 sounds, band 2 of sound 5 is
  // at 2 * 100 + 5 = 205.
  for (std::size_t b = 0; b < bands.size(); ++b) bands[b] = chunk[b * sounds + sound];
  return bands;
}

// The sounds of a chunk (its band hashes as bandsOfChunk gives them) whose hashes match at least
// `sharedBands` of those given, by their places in the chunk. The sounds are counted in
// blocks of a fixed length, band by band, which the compiler makes into vector code.
void soundsSharing(const std::vector<std::uint16_t>& chunk, const Bands& bands, int sharedBands,
                   std::vector<std::size_t>& found) {
  constexpr std::size_t kBlock = 64;
  const std::size_t count = chunk.size() / kBands;
  for (std::size_t first = 0; first < count; first += kBlock) {
    std::array<std::uint16_t, kBlock> shared{};
    const std::size_t length = std::min(kBlock, count - first);
    for (std::size_t b = 0; b < bands.size(); ++b) {
      const std::uint16_t* band = chunk.data() + b * count + first;
      // A full block loops to a constant, which is what lets it become vector code; the other
      // branch takes the rest. Of 100 sounds, 64 go the first way and 36 the second.
      if (length == kBlock) {
        for (std::size_t k = 0; k < kBlock; ++k) shared[k] += band[k] == bands[b] ? 1 : 0;
      } else {
        for (std::size_t k = 0; k < length; ++k) shared[k] += band[k] == bands[b] ? 1 : 0;
      }
    }
    for (std::size_t k = 0; k < length; ++k) {
      if (shared[k] >= sharedBands) found.push_back(first + k);
    }
  }
}

}  // namespace

SoundBytes soundOf(const VoiceRecord& record) {
  SoundBytes sound;
  std::copy(record.begin() + kSoundStart, record.end(), sound.begin());
  return sound;
}

// The bytes before kSoundStart stay zero, so soundOf gives the same sound back, but a record's own
// leading bytes are not restored.
VoiceRecord recordOf(const SoundBytes& sound) {
  VoiceRecord record{};
  std::copy(sound.begin(), sound.end(), record.begin() + kSoundStart);
  return record;
}

// Multiplying before dividing spreads the remainder over the parts, and each part ends where the
// next starts. A length of 10 in 4 parts would give the starts 0, 2, 5 and 7, and part 4 gives the
// end, 10.
int partStart(int part, int parts) {
  return part * kSoundLength / parts;
}

Bands bandsOf(const std::uint8_t* sound) {
  Bands bands{};
  for (int band = 0; band < kBands; ++band) {
    const int start = partStart(band, kBands);
    const auto length = static_cast<std::size_t>(partStart(band + 1, kBands) - start);
    // The band's number is the seed, so equal bytes in two different parts do not hash alike as a
    // rule. The table keeps these values: another seed, split or hash would no longer match what
    // is stored.
    bands[static_cast<std::size_t>(band)] = static_cast<std::uint16_t>(
        XXH3_64bits_withSeed(sound + start, length, static_cast<XXH64_hash_t>(band)));
  }
  return bands;
}

std::vector<std::uint64_t> soundsSharingBands(const sqlite::Database& db, const Bands& bands,
                                              int sharedBands) {
  // The candidates' places, chunk by chunk; their hashes are read only for the chunks that
  // hold one. The bands go straight into one buffer (length() reads no BLOB's pages).
  std::map<std::int64_t, std::vector<std::size_t>> candidates;
  sqlite::Statement chunks = db.prepare("SELECT chunk, length(bands) FROM sound_bands");
  sqlite::BlobReader chunkBands(db, "sound_bands", "bands");
  std::vector<std::uint16_t> held;
  std::vector<std::size_t> inChunk;
  while (chunks.step()) {
    // The buffer is sized first because the read fills exactly its length. A chunk that cannot be
    // read is passed over and the others are still searched.
    held.resize(static_cast<std::size_t>(chunks.integer(1)) / kBandBytes);
    if (!chunkBands.read(
            chunks.integer(0), 0,
            {reinterpret_cast<std::uint8_t*>(held.data()), held.size() * kBandBytes})) {
      continue;
    }
    fromLittleEndian(held);
    inChunk.clear();
    soundsSharing(held, bands, sharedBands, inChunk);
    if (!inChunk.empty()) candidates.emplace(chunks.integer(0), inChunk);
  }
  std::vector<std::uint64_t> found;
  sqlite::BlobReader hashes(db, "sound_bands", "hashes");
  for (const auto& [chunk, places] : candidates) {
    for (const std::size_t s : places) {
      std::array<std::uint8_t, kHashBytes> hash{};
      if (hashes.read(chunk, s * kHashBytes, hash)) {
        found.push_back(little(hash.data(), kHashBytes));
      }
    }
  }
  // A sound can lie in more than one chunk, so repeats are removed; the result is in ascending
  // order.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

SoundIndex::SoundIndex(sqlite::Database& db, bool intoEmpty)
    : db_(db),
      intoEmpty_(intoEmpty),
      heldBefore_(
          db.prepare("SELECT EXISTS (SELECT 1 FROM voices WHERE sound_hash = ?1 AND id < ?2)")),
      put_(db.prepare(
          "INSERT OR REPLACE INTO sound_bands(chunk, bands, hashes) VALUES (?1, ?2, ?3)")) {
  if (intoEmpty) db.exec("DELETE FROM sound_bands");
}

void SoundIndex::add(std::uint64_t soundHash, const Bands& bands) {
  batch_.emplace_back(soundHash, bands);
}

// Takes the batch's voices to have ids from firstId on: only a voice with a lower id shows that a
// sound was held before, or the batch's own voices would hide its new sounds. When filling an
// empty table, added_ answers instead, voices is not queried and firstId is unused.
void SoundIndex::finish(std::int64_t firstId) {
  std::sort(batch_.begin(), batch_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  batch_.erase(std::unique(batch_.begin(), batch_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               batch_.end());
  std::vector<std::pair<std::uint64_t, Bands>> fresh;
  for (const auto& sound : batch_) {
    bool held = false;
    if (intoEmpty_) {
      held = std::binary_search(added_.begin(), added_.end(), sound.first);
    } else {
      // SQLite's integers are signed, so a hash with its top bit set is looked up as the negative
      // number of the same bits.
      heldBefore_.bind(1, std::bit_cast<std::int64_t>(sound.first)).bind(2, firstId);
      held = heldBefore_.step() && heldBefore_.integer(0) != 0;
      heldBefore_.reset();
    }
    if (!held) fresh.push_back(sound);
  }
  batch_.clear();
  if (intoEmpty_) {
    const auto middle = static_cast<std::ptrdiff_t>(added_.size());
    for (const auto& sound : fresh) added_.push_back(sound.first);
    // Both halves are in order, since fresh keeps the order of the sorted batch; added_ must stay
    // sorted for the binary search.
    std::inplace_merge(added_.begin(), added_.begin() + middle, added_.end());
  }
  append(fresh);
}

void SoundIndex::append(const std::vector<std::pair<std::uint64_t, Bands>>& sounds) {
  if (sounds.empty()) return;
  // The last chunk is read from the table only once; later calls go on from the copy kept in the
  // members.
  if (!lastChunk_) {
    sqlite::Statement last =
        db_.prepare("SELECT chunk, bands, hashes FROM sound_bands ORDER BY chunk DESC LIMIT 1");
    lastChunk_ = 0;
    if (last.step()) {
      lastChunk_ = last.integer(0);
      lastBands_ = bandsOfChunk(last.blob(1));
      lastHashes_ = last.blob(2);
    }
  }
  // The chunk's bands, band by band, as they are being added to.
  const std::size_t held = lastHashes_.size() / kHashBytes;
  std::array<std::vector<std::uint16_t>, kBands> byBand;
  // Each band gets a vector of its own, as a sound added to the flat layout would shift all the
  // bands after the first.
  for (std::size_t b = 0; b < byBand.size(); ++b) {
    const auto first = lastBands_.begin() + static_cast<std::ptrdiff_t>(b * held);
    byBand[b].assign(first, first + static_cast<std::ptrdiff_t>(held));
  }
  const auto put = [&] {
    std::string bands;
    for (const std::vector<std::uint16_t>& band : byBand) {
      for (const std::uint16_t hash : band) appendLittle(bands, hash, kBandBytes);
    }
    // A chunk that was partly filled is replaced whole under its own number.
    put_.bind(1, *lastChunk_).bindBlob(2, bands).bindBlob(3, lastHashes_).run();
    lastBands_.clear();
    for (const std::vector<std::uint16_t>& band : byBand) {
      lastBands_.insert(lastBands_.end(), band.begin(), band.end());
    }
  };
  for (const auto& [hash, bands] : sounds) {
    // Chunks are numbered from 1; none is there before the first sound.
    if (*lastChunk_ == 0 || lastHashes_.size() == kChunkSounds * kHashBytes) {
      // A full chunk is written before its buffers are cleared for the next number.
      if (*lastChunk_ != 0) put();
      ++*lastChunk_;
      for (std::vector<std::uint16_t>& band : byBand) band.clear();
      lastHashes_.clear();
    }
    for (std::size_t b = 0; b < byBand.size(); ++b) byBand[b].push_back(bands[b]);
    appendLittle(lastHashes_, hash, kHashBytes);
  }
  put();
}

// Keeps only the sounds that some voice still has. They are all gathered in memory first, and the
// inner block ends both statements before SoundIndex empties the table they read.
void compactBands(sqlite::Database& db) {
  std::vector<std::pair<std::uint64_t, Bands>> held;
  {
    sqlite::Statement chunks = db.prepare("SELECT bands, hashes FROM sound_bands");
    sqlite::Statement voiced =
        db.prepare("SELECT EXISTS (SELECT 1 FROM voices WHERE sound_hash = ?1)");
    while (chunks.step()) {
      const std::vector<std::uint16_t> bands = bandsOfChunk(chunks.blob(0));
      const std::string_view hashes = chunks.blob(1);
      // Should the two BLOBs differ in length, only sounds present in both are taken.
      const std::size_t count = std::min(bands.size() / kBands, hashes.size() / kHashBytes);
      for (std::size_t s = 0; s < count; ++s) {
        const std::uint64_t hash = littleAt(hashes, s * kHashBytes, kHashBytes);
        voiced.bind(1, std::bit_cast<std::int64_t>(hash));
        if (voiced.step() && voiced.integer(0) != 0) held.emplace_back(hash, bandsAt(bands, s));
        voiced.reset();
      }
    }
  }
  // Written anew as a scan into an empty catalogue writes it, each sound once.
  SoundIndex index(db, true);
  for (const auto& [hash, bands] : held) index.add(hash, bands);
  index.finish(0);
}

}  // namespace zem::near_copies
