#include "catalogue/near_copies.h"

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace zem::near_copies {

SoundBytes soundOf(const VoiceRecord& record) {
  SoundBytes sound;
  std::copy(record.begin() + kSoundStart, record.end(), sound.begin());
  return sound;
}

VoiceRecord recordOf(const SoundBytes& sound) {
  VoiceRecord record{};
  std::copy(sound.begin(), sound.end(), record.begin() + kSoundStart);
  return record;
}

int partStart(int part, int parts) {
  return part * kSoundLength / parts;
}

std::int64_t bandKey(const SoundBytes& sound, int band) {
  const int start = partStart(band, kBands);
  const auto length = static_cast<std::size_t>(partStart(band + 1, kBands) - start);
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(
      XXH3_64bits_withSeed(sound.data() + start, length, static_cast<XXH64_hash_t>(band))));
}

namespace {

// band_key(bytes, band) in SQL, for the index made in one pass.
void bandKeyInSql(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
  SoundBytes sound{};
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(values[0]));
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
  if (bytes != nullptr) std::copy_n(bytes, std::min(size, sound.size()), sound.begin());
  sqlite3_result_int64(context, bandKey(sound, sqlite3_value_int(values[1])));
}

}  // namespace

bool haveBands(const sqlite::Database& db) {
  return db.number("SELECT count(*) FROM sqlite_schema WHERE name = 'sound_bands'") > 0;
}

void dropBands(sqlite::Database& db) {
  db.exec("DROP TABLE IF EXISTS sound_bands");
}

void makeBands(sqlite::Database& db) {
  if (haveBands(db)) return;
  if (sqlite3_create_function(db.handle(), "band_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                              nullptr, bandKeyInSql, nullptr, nullptr) != SQLITE_OK) {
    throw sqlite::SqliteError(sqlite3_errcode(db.handle()), sqlite3_errmsg(db.handle()));
  }
  db.exec(std::string(kBandsTable) +
          "INSERT INTO sound_bands(band_key, sound) WITH RECURSIVE band(n) AS (SELECT 0 UNION "
          "ALL SELECT n + 1 FROM band WHERE n + 1 < " +
          std::to_string(kBands) +
          ") SELECT band_key(s.bytes, band.n), s.id FROM sounds s, band ORDER BY 1, 2");
}

SoundIndex::SoundIndex(sqlite::Database& db)
    : db_(db),
      sound_(db.prepare("INSERT OR IGNORE INTO sounds(hash, bytes) VALUES (?1, ?2)")),
      band_((db.exec("CREATE TEMP TABLE IF NOT EXISTS new_bands(band_key INTEGER, sound INTEGER)"),
             db.prepare("INSERT INTO temp.new_bands(band_key, sound) VALUES (?1, ?2)"))) {}

void SoundIndex::add(const SoundBytes& sound, std::uint64_t soundHash) {
  sound_.bind(1, std::bit_cast<std::int64_t>(soundHash)).bindBlob(2, sound).run();
  // A sound met before has its bands already.
  if (sqlite3_changes(db_.handle()) == 0) return;
  if (!bands_) bands_ = haveBands(db_);
  if (!*bands_) return;
  const std::int64_t id = db_.lastInsertId();
  for (int band = 0; band < kBands; ++band) band_.bind(1, bandKey(sound, band)).bind(2, id).run();
}

void SoundIndex::finish() {
  if (!bands_) bands_ = haveBands(db_);
  const bool bands = *bands_;
  bands_.reset();
  // The new bands go into the index in its own order: one after another, the pages fill as
  // they would by appending, where row by row every band would land on a page of its own.
  if (bands) {
    db_.exec(
        "INSERT OR IGNORE INTO sound_bands(band_key, sound) SELECT band_key, sound FROM "
        "temp.new_bands ORDER BY band_key, sound;"
        "DELETE FROM temp.new_bands;");
  }
  // The voices deleted during the scan left their sounds' hashes behind (a trigger keeps
  // them); the sounds that no voice has now go, with their bands.
  std::vector<std::pair<std::int64_t, SoundBytes>> unused;
  {
    sqlite::Statement query = db_.prepare(
        "SELECT s.id, s.bytes FROM sounds_left u JOIN sounds s ON s.hash = u.hash "
        "WHERE NOT EXISTS (SELECT 1 FROM voices v WHERE v.sound_hash = u.hash)");
    while (query.step()) {
      SoundBytes sound{};
      const std::string_view bytes = query.blob(1);
      std::copy_n(bytes.begin(), std::min(bytes.size(), sound.size()), sound.begin());
      unused.emplace_back(query.integer(0), sound);
    }
  }
  sqlite::Statement dropSound = db_.prepare("DELETE FROM sounds WHERE id = ?1");
  for (const auto& [id, sound] : unused) dropSound.bind(1, id).run();
  if (bands && !unused.empty()) {
    sqlite::Statement dropBand =
        db_.prepare("DELETE FROM sound_bands WHERE band_key = ?1 AND sound = ?2");
    for (const auto& [id, sound] : unused) {
      for (int band = 0; band < kBands; ++band)
        dropBand.bind(1, bandKey(sound, band)).bind(2, id).run();
    }
  }
  db_.exec("DELETE FROM sounds_left");
}

}  // namespace zem::near_copies
