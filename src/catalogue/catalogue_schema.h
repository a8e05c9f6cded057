#pragma once

#include "catalogue/sqlite_db.h"

namespace zem::catalogue_schema {

/// The number that marks a database as a catalogue of ours ("ZemC").
inline constexpr std::int64_t kApplicationId = 0x5A656D43;

/// What the database at hand is.
enum class State { Empty, Current, OtherVersion, Stranger };
State stateOf(const sqlite::Database& db, int version);

/// Drops whatever the database holds but the marks and makes the tables of this version; in a
/// transaction of the caller's, with foreign keys off so that no table is emptied row by row
/// first.
void create(sqlite::Database& db, int version);

/// The index of the voices by sound goes while a scan records many voices, and is made again
/// at its end, or by the next scan should it stop first: made in one go, it costs a fraction of
/// keeping it row by row.
void dropSoundIndex(sqlite::Database& db);
void makeSoundIndex(sqlite::Database& db);

}  // namespace zem::catalogue_schema
