#include "catalogue/catalogue_schema.h"

#include <string>
#include <vector>

#include "catalogue/near_copies.h"

namespace zem::catalogue_schema {
namespace {

// Every file met under a scanned folder, so that a rescan knows which ones it need not read,
// with the stat values that tell a change; `problem` says why it could not be read.
// A source is a voice, song or all file: a plain file, or a file inside a disk image; it
// counts its voices, so that a scan's totals need not count the voices table.
// A voice's id is never given again once its file changed, so that an old `#ID` picks
// nothing rather than another voice: last_voice_id holds the highest id ever given.
// scan_commits counts the transactions of every scan, so that a scan can tell whether another
// scan wrote between two of its own (a mark made meanwhile is no reason to stop).
// Names are searched through voice_names, a trigram index that the scan keeps in step: it
// takes each file's names out before the file's rows go, and puts the new names in with one
// statement for each batch of files (row by row, each statement would flush the index's pending
// terms). Nothing ranks the hits, so the index keeps no sizes of the names (columnsize=0).
// Names taken out stay in the index's pages until they are merged: name_index_upkeep counts
// the voices forgotten since the index was last merged whole. A batch's names are gathered in
// up to 16 MB (not 1 MB) before they go to the pages: a scan's batches go in faster, for 3 MB.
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
  problem TEXT,
  voice_count INTEGER NOT NULL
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
CREATE TABLE scan_commits(count INTEGER NOT NULL);
INSERT INTO scan_commits VALUES (0);
CREATE TABLE name_index_upkeep(forgotten INTEGER NOT NULL);
INSERT INTO name_index_upkeep VALUES (0);
CREATE VIRTUAL TABLE voice_names USING fts5(
  name_text, content='voices', content_rowid='id', tokenize='trigram', columnsize=0);
INSERT INTO voice_names(voice_names, rank) VALUES ('hashsize', 16777216);
)";

// Marks: what the user knows of a sound (its favourite mark, rating, note and tags), keyed by
// the sound's hash, so that they follow every copy of it whatever its name. They are the one
// thing here that no file holds: a scan never deletes them, a rebuild of the catalogue keeps
// them, and a sound whose last voice is gone keeps its marks. Each row keeps the name and place
// of the voice last marked, and the note the name and place of the voice it was written on.
// A sound has a row in marks as long as any mark is set; its tags go with it.
constexpr const char* kMarksTables = R"(
CREATE TABLE IF NOT EXISTS marks(
  sound_hash INTEGER PRIMARY KEY,
  favourite INTEGER NOT NULL DEFAULT 0,
  rating INTEGER,
  note TEXT,
  note_name TEXT,
  note_place TEXT,
  name TEXT NOT NULL DEFAULT '',
  place TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS mark_tags(
  sound_hash INTEGER NOT NULL REFERENCES marks(sound_hash) ON DELETE CASCADE,
  tag TEXT NOT NULL,
  PRIMARY KEY(sound_hash, tag)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS mark_tags_by_tag ON mark_tags(tag, sound_hash);
)";

// The voices of a sound: the near-copy index asks it which sounds are held, and the marks reach
// the voices of their sounds through it (find --tag, the orphans, the counts of tags).
constexpr const char* kSoundIndex =
    "CREATE INDEX IF NOT EXISTS voices_by_sound ON voices(sound_hash)";

// The tables a rebuild keeps.
bool kept(const std::string& table) {
  return table == "marks" || table == "mark_tags";
}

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
    if (there && !kept(table)) db.exec("DROP TABLE \"" + table + "\"");
  }
  db.exec(kTables);
  db.exec(kMarksTables);
  db.exec(kSoundIndex);
  db.exec(near_copies::kBandsTable);

  db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
  db.exec("PRAGMA user_version = " + std::to_string(version));
}

void dropSoundIndex(sqlite::Database& db) {
  db.exec("DROP INDEX IF EXISTS voices_by_sound");
}

void makeSoundIndex(sqlite::Database& db) {
  // The sort that makes the index runs on four threads, each holding as many pages as the cache
  // may: a small cache for it keeps a scan's peak of memory where it was without the index, and
  // the threads sort a million voices in half the time of one.
  const std::int64_t cache = db.number("PRAGMA cache_size");
  const std::int64_t threads = db.number("PRAGMA threads");
  db.exec("PRAGMA cache_size = -1024; PRAGMA threads = 4");
  db.exec(kSoundIndex);
  db.exec("PRAGMA cache_size = " + std::to_string(cache) +
          "; PRAGMA threads = " + std::to_string(threads));
}

}  // namespace zem::catalogue_schema
