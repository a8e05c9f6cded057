#include "catalogue/catalogue_schema.h"

#include <string>
#include <vector>

namespace zem::catalogue_schema {
namespace {

// Every file met under a scanned folder, so that a rescan knows which ones it need not read,
// with the stat values that tell a change; `problem` says why it could not be read.
// A source is a voice, song or all file: a plain file, or a file inside a disk image.
// A voice's id is never given again once its file changed, so that an old `#ID` picks
// nothing rather than another voice: last_voice_id holds the highest id ever given.
// Names are searched through voice_names, a trigram index that the scan keeps in step: it
// takes each file's names out before the file's rows go, and puts the new names in with one
// statement at the end (row by row, each statement would flush the index's pending terms).
constexpr const char* kTables = R"(
CREATE TABLE files(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  inode INTEGER NOT NULL,
  image INTEGER NOT NULL,
  problem TEXT
);
CREATE TABLE sources(
  id INTEGER PRIMARY KEY,
  file_id INTEGER NOT NULL REFERENCES files(id) ON DELETE CASCADE,
  in_image BLOB NOT NULL,
  problem TEXT
);
CREATE INDEX sources_by_file ON sources(file_id);
CREATE TABLE voices(
  id INTEGER PRIMARY KEY,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  set_number INTEGER NOT NULL,
  position INTEGER NOT NULL,
  name BLOB NOT NULL,
  name_text TEXT NOT NULL,
  category INTEGER NOT NULL,
  sound_hash INTEGER NOT NULL,
  voice_hash INTEGER NOT NULL
);
CREATE INDEX voices_by_source ON voices(source_id);
CREATE TABLE last_voice_id(id INTEGER NOT NULL);
INSERT INTO last_voice_id VALUES (0);
CREATE VIRTUAL TABLE voice_names USING fts5(
  name_text, content='voices', content_rowid='id', tokenize='trigram');
)";

// The near-copy index (near_copies.h): every distinct sound once, with its hash and its bytes,
// numbered in the order met so that the rows are appended; the hash of each of its bands; the
// voices of a sound. The trigger notes the sounds of
// deleted voices, so that the scan's end can drop the sounds no voice has any more.
constexpr const char* kNearCopyTables = R"(
CREATE TABLE sounds(
  id INTEGER PRIMARY KEY,
  hash INTEGER NOT NULL UNIQUE,
  bytes BLOB NOT NULL
);
CREATE TABLE sound_bands(
  band_key INTEGER NOT NULL,
  sound INTEGER NOT NULL,
  PRIMARY KEY (band_key, sound)
) WITHOUT ROWID;
CREATE INDEX voices_by_sound ON voices(sound_hash);
CREATE TABLE sounds_left(hash INTEGER PRIMARY KEY);
CREATE TRIGGER voices_leave_sounds AFTER DELETE ON voices BEGIN
  INSERT OR IGNORE INTO sounds_left(hash) VALUES (old.sound_hash);
END;
)";

}  // namespace

State stateOf(const sqlite::Database& db, int version) {
  const std::int64_t id = db.number("PRAGMA application_id");
  const std::int64_t objects = db.number("SELECT count(*) FROM sqlite_schema");
  if (id == 0 && objects == 0) return State::Empty;
  if (id != kApplicationId) return State::Stranger;
  return db.number("PRAGMA user_version") == version ? State::Current : State::OtherVersion;
}

void create(sqlite::Database& db, int version) {
  // The tables of another version go first; the virtual table takes its shadow tables along.
  std::vector<std::string> triggers;
  {
    sqlite::Statement list = db.prepare("SELECT name FROM sqlite_schema WHERE type = 'trigger'");
    while (list.step()) triggers.emplace_back(list.text(0));
  }
  for (const std::string& trigger : triggers) db.exec("DROP TRIGGER \"" + trigger + "\"");
  std::vector<std::string> tables;
  {
    sqlite::Statement list = db.prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL%'");
    while (list.step()) tables.emplace_back(list.text(0));
  }
  {
    sqlite::Statement list = db.prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (list.step()) tables.emplace_back(list.text(0));
  }
  sqlite::Statement stillThere = db.prepare("SELECT count(*) FROM sqlite_schema WHERE name = ?");
  for (const std::string& table : tables) {
    // A shadow table went with its virtual table.
    stillThere.bindText(1, table);
    const bool there = stillThere.step() && stillThere.integer(0) > 0;
    stillThere.reset();
    if (there) db.exec("DROP TABLE \"" + table + "\"");
  }
  db.exec(kTables);
  db.exec(kNearCopyTables);

  db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
  db.exec("PRAGMA user_version = " + std::to_string(version));
}

}  // namespace zem::catalogue_schema
