/*
 * Keeps the user's marks (favourite, rating, note, tags) by the hash of a sound, so that voices of
 * equal sound share one set. A change reads the whole set through MarksLookup, works out the new
 * one in changedMarks or mergedMarks, which touch no database, and writes it back whole with
 * storeMarks, all in one transaction. Tag lists stay sorted and without duplicates all along,
 * since the binary searches here rely on it. A filter on marks has two forms, SQL text with its
 * bindings and the in-memory matches, which have to agree.
 */
#include "catalogue/catalogue_marks.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_map>

#include "catalogue/catalogue.h"
#include "catalogue/mark_filter_sql.h"
#include "text/cp437.h"

namespace zem {
namespace {

using sqlite::SqliteError;
using sqlite::Statement;

// Above this many sounds asked for at once, reading every mark costs less than a lookup each.
constexpr std::size_t kMostLookups = 4096;

// The columns of a marks row, in this order, and its tags.
constexpr const char* kMarkColumns =
    "SELECT sound_hash, favourite, rating, note, note_name, note_place, name, place FROM marks";
constexpr const char* kTagColumns = "SELECT sound_hash, tag FROM mark_tags";

// SQLite's integers are signed, so the 64 bits are kept and only read differently: a hash of all
// ones is stored as -1. Hashes read back are cast the other way.
std::int64_t stored(std::uint64_t hash) {
  return std::bit_cast<std::int64_t>(hash);
}

// Reads by column number, so it depends on the order in kMarkColumns. The tags are left empty for
// the caller to fill, and a NULL rating stays unset instead of turning into 0.
SoundMarks marksFromRow(const Statement& row) {
  SoundMarks marks;
  marks.soundHash = std::bit_cast<std::uint64_t>(row.integer(0));
  marks.favourite = row.integer(1) != 0;
  if (!row.isNull(2)) marks.rating = static_cast<int>(row.integer(2));
  marks.note = row.text(3);
  marks.noteName = row.text(4);
  marks.notePlace = row.text(5);
  marks.name = row.text(6);
  marks.place = row.text(7);
  return marks;
}

SoundMarks unmarked(std::uint64_t soundHash) {
  SoundMarks marks;
  marks.soundHash = soundHash;
  return marks;
}

// The marks of sounds looked up one at a time, through statements prepared once.
class MarksLookup {
 public:
  explicit MarksLookup(const sqlite::Database& db)
      : row_(db.prepare(std::string(kMarkColumns) + " WHERE sound_hash = ?1")),
        tags_(db.prepare(std::string(kTagColumns) + " WHERE sound_hash = ?1 ORDER BY tag")) {}

  // Nothing for a sound without marks.
  std::optional<SoundMarks> find(std::uint64_t hash) {
    row_.bind(1, stored(hash));
    std::optional<SoundMarks> marks;
    if (row_.step()) {
      marks = marksFromRow(row_);
      tags_.bind(1, stored(hash));
      while (tags_.step()) marks->tags.emplace_back(tags_.text(1));
      // SQLite refuses new bindings on a statement that was stepped and not reset, so both are
      // reset before the next hash is looked up.
      tags_.reset();
    }
    row_.reset();
    return marks;
  }

  SoundMarks of(std::uint64_t hash) { return find(hash).value_or(unmarked(hash)); }

 private:
  Statement row_, tags_;
};

bool isTagCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Inserts at the sorted place and leaves a tag already there alone: "lead" added to bass, pad
// gives bass, lead, pad.
void addTag(std::vector<std::string>& tags, const std::string& tag) {
  const auto at = std::lower_bound(tags.begin(), tags.end(), tag);
  if (at == tags.end() || *at != tag) tags.insert(at, tag);
}

// The note's parts as " | " joins them.
bool holdsNote(std::string_view kept, std::string_view note) {
  // Only whole parts count: in "soft | for intro" the note "for intro" is found at the second
  // turn, from position 7 on, while "intro" alone is not.
  for (std::size_t start = 0;;) {
    const std::size_t end = kept.find(kNoteJoint, start);
    if (kept.substr(start, end == std::string_view::npos ? end : end - start) == note) return true;
    if (end == std::string_view::npos) return false;
    start = end + kNoteJoint.size();
  }
}

// The characters of a text that is valid UTF-8; nothing for any other.
std::optional<std::size_t> characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    const std::size_t length = utf8CharacterLength(text.substr(at));
    // A length of 0 means that no valid character starts here; going on would leave the loop at
    // the same place for ever.
    if (length == 0) return std::nullopt;
    at += length;
  }
  return count;
}

}  // namespace

// Gives the reason a note is refused, or an empty string for one that may be kept, an empty note
// included. The limit counts characters, not bytes. The control character test needs the cast to
// unsigned: where char is signed, the bytes of a character beyond ASCII would be negative and so
// fall below 0x20.
std::string noteProblem(std::string_view text) {
  const std::optional<std::size_t> length = characters(text);
  if (!length) return "a note is UTF-8 text";
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    return "a note is one line, without control characters";
  }
  if (*length > kLongestNote) return "a note is at most 255 characters";
  return "";
}

// The form in which tags are compared and stored: ASCII letters in lower case, so that "Warm" and
// "warm" are one tag. Nothing comes back for an empty text, one that is too long, or one with any
// other character, such as a blank.
std::optional<std::string> tagWord(std::string_view text) {
  if (text.empty() || text.size() > kLongestTag ||
      !std::all_of(text.begin(), text.end(), isTagCharacter)) {
    return std::nullopt;
  }
  std::string tag(text);
  std::transform(tag.begin(), tag.end(), tag.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return tag;
}

// The filter's conditions must all hold, each of its tags included. A sound without a rating fails
// any rating filter, just as a NULL rating does in the SQL of markFilterSql.
bool matches(const SoundMarks& marks, const MarkFilter& filter) {
  const auto has = [&marks](const std::string& tag) {
    return std::binary_search(marks.tags.begin(), marks.tags.end(), tag);
  };
  return (!filter.favourite || marks.favourite) &&
         (!filter.rating || (marks.rating && *marks.rating >= *filter.rating)) &&
         std::all_of(filter.tags.begin(), filter.tags.end(), has);
}

SoundMarks changedMarks(SoundMarks marks, const MarkChange& change, const MarkedVoice& voice) {
  // Tags are added before others are removed, so a tag in both lists ends up removed.
  for (const std::string& tag : change.addTags) addTag(marks.tags, tag);
  for (const std::string& tag : change.removeTags) {
    marks.tags.erase(std::remove(marks.tags.begin(), marks.tags.end(), tag), marks.tags.end());
  }
  if (change.favourite) marks.favourite = *change.favourite;
  if (change.rating) marks.rating = change.rating;
  if (change.note) {
    marks.note = *change.note;
    // The note remembers the voice it was written on, which may differ from the voice last marked;
    // clearing the note clears that too.
    marks.noteName = change.note->empty() ? "" : voice.name;
    marks.notePlace = change.note->empty() ? "" : voice.place;
  }
  marks.name = voice.name;
  marks.place = voice.place;
  return marks;
}

// Merging never takes anything away: tags are united, a favourite on either side stays one, and
// the higher rating wins (3 kept and 5 imported give 5, as do 5 kept and 3 imported). The kept
// name and place win unless the name is empty.
MergedMarks mergedMarks(const SoundMarks& kept, const SoundMarks& imported) {
  MergedMarks merged{kept, false};
  SoundMarks& marks = merged.marks;
  for (const std::string& tag : imported.tags) addTag(marks.tags, tag);
  marks.favourite = kept.favourite || imported.favourite;
  if (imported.rating && (!kept.rating || *imported.rating > *kept.rating)) {
    marks.rating = imported.rating;
  }
  if (marks.name.empty()) {
    marks.name = imported.name;
    marks.place = imported.place;
  }
  if (imported.note.empty() || holdsNote(kept.note, imported.note)) return merged;
  if (kept.note.empty()) {
    marks.note = imported.note;
    marks.noteName = imported.noteName;
    marks.notePlace = imported.notePlace;
  } else if (noteProblem(kept.note + std::string(kNoteJoint) + imported.note).empty()) {
    marks.note = kept.note + std::string(kNoteJoint) + imported.note;
  } else {
    // With 200 characters kept and 60 imported, the joint's 3 make 263, over the limit: the kept
    // note stays as it was and the caller is told.
    merged.noteLeftOut = true;
  }
  return merged;
}

// The text starts with AND, to be appended to conditions already there. The rating takes parameter
// kMarkFilterParameter and tag k the one at kMarkFilterParameter + 1 + k; these numbers must stay
// clear of ?1 to ?6, which Catalogue::filterOf uses in the same statement.
std::string markFilterSql(const MarkFilter& filter) {
  if (!filter.any()) return "";
  // The first tag, when there is one, picks the sounds through the index of tags.
  std::string sql = filter.tags.empty()
                        ? " AND v.sound_hash IN (SELECT m.sound_hash FROM marks m WHERE 1"
                        : " AND v.sound_hash IN (SELECT m.sound_hash FROM mark_tags t0 JOIN marks "
                          "m ON m.sound_hash = t0.sound_hash WHERE t0.tag = ?" +
                              std::to_string(kMarkFilterParameter + 1);
  for (std::size_t k = 1; k < filter.tags.size(); ++k) {
    sql +=
        " AND EXISTS (SELECT 1 FROM mark_tags t WHERE t.sound_hash = m.sound_hash AND t.tag = ?" +
        std::to_string(kMarkFilterParameter + 1 + static_cast<int>(k)) + ")";
  }
  if (filter.favourite) sql += " AND m.favourite";
  if (filter.rating) sql += " AND m.rating >= ?" + std::to_string(kMarkFilterParameter);
  return sql + ")";
}

// Binds just the parameters that markFilterSql wrote for the same filter, so the numbering in the
// two must change together.
void bindMarkFilter(Statement& statement, const MarkFilter& filter) {
  if (filter.rating) statement.bind(kMarkFilterParameter, *filter.rating);
  for (std::size_t k = 0; k < filter.tags.size(); ++k) {
    statement.bindText(kMarkFilterParameter + 1 + static_cast<int>(k), filter.tags[k]);
  }
}

// Replaces all that is stored for the sound, so it needs the complete marks, not just what
// changed. It runs several statements, and its callers hold the transaction that makes them one
// step.
void Catalogue::storeMarks(const SoundMarks& marks) {
  const std::int64_t hash = stored(marks.soundHash);
  if (marks.empty()) {
    db_.prepare("DELETE FROM marks WHERE sound_hash = ?1").bind(1, hash).run();
    return;
  }
  Statement row = db_.prepare(
      "INSERT INTO marks(sound_hash, favourite, rating, note, note_name, note_place, name, place) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(sound_hash) DO UPDATE SET "
      "favourite = ?2, rating = ?3, note = ?4, note_name = ?5, note_place = ?6, name = ?7, "
      "place = ?8");
  row.bind(1, hash).bind(2, marks.favourite ? 1 : 0);
  // A parameter left unbound is NULL, and the update sets every column from its parameter, so a
  // missing rating or an empty note also wipes the stored one.
  if (marks.rating) row.bind(3, *marks.rating);
  if (!marks.note.empty()) {
    row.bindText(4, marks.note).bindText(5, marks.noteName).bindText(6, marks.notePlace);
  }
  row.bindText(7, marks.name).bindText(8, marks.place).run();
  db_.prepare("DELETE FROM mark_tags WHERE sound_hash = ?1").bind(1, hash).run();
  Statement tag = db_.prepare("INSERT INTO mark_tags(sound_hash, tag) VALUES (?1, ?2)");
  for (const std::string& t : marks.tags) tag.bind(1, hash).bindText(2, t).run();
}

Expected<bool, CatalogueError> Catalogue::mark(std::span<const MarkedVoice> voices,
                                               const MarkChange& change) {
  try {
    sqlite::Transaction transaction(db_);
    MarksLookup held(db_);
    for (const MarkedVoice& voice : voices) {
      // The marks are looked up anew for each voice, so a second voice of the same sound builds on
      // what the first one stored.
      storeMarks(changedMarks(held.of(voice.soundHash), change, voice));
    }
    transaction.commit();
    return true;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<std::vector<SoundMarks>, CatalogueError> Catalogue::marksOf(
    std::span<const std::uint64_t> soundHashes) const {
  try {
    // Repeats are dropped before the choice below: asked for 7, 3, 7, it looks up 3 and 7 and
    // still answers three times, in the order asked.
    std::vector<std::uint64_t> wanted(soundHashes.begin(), soundHashes.end());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::unordered_map<std::uint64_t, SoundMarks> found;
    if (wanted.size() <= kMostLookups) {
      MarksLookup lookup(db_);
      for (const std::uint64_t hash : wanted) {
        if (auto marks = lookup.find(hash)) found.emplace(hash, *std::move(marks));
      }
    } else {
      const auto isWanted = [&wanted](std::uint64_t hash) {
        return std::binary_search(wanted.begin(), wanted.end(), hash);
      };
      Statement rows = db_.prepare(kMarkColumns);
      while (rows.step()) {
        SoundMarks marks = marksFromRow(rows);
        if (isWanted(marks.soundHash)) found.emplace(marks.soundHash, std::move(marks));
      }
      // One pass over the tags serves every sound found; ordering by tag within a sound keeps each
      // list sorted.
      Statement tags = db_.prepare(std::string(kTagColumns) + " ORDER BY sound_hash, tag");
      while (tags.step()) {
        const auto at = found.find(std::bit_cast<std::uint64_t>(tags.integer(0)));
        if (at != found.end()) at->second.tags.emplace_back(tags.text(1));
      }
    }
    std::vector<SoundMarks> marks;
    marks.reserve(soundHashes.size());
    for (const std::uint64_t hash : soundHashes) {
      const auto at = found.find(hash);
      // Copied, not moved, because the same hash may be asked for again.
      marks.push_back(at != found.end() ? at->second : unmarked(hash));
    }
    return marks;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<std::uint64_t, CatalogueError> Catalogue::allMarks(bool orphansOnly,
                                                            const MarkedSoundTaker& take) const {
  try {
    // One reading, so that marks written meanwhile cannot move the sounds between the batches.
    const sqlite::ReadTransaction reading(db_);
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint64_t> counts;
    std::uint64_t given = 0;
    // Hands on one batch and empties it; counts[k] belongs to hashes[k]. Voices already handed on
    // stay so when a later batch fails.
    const auto pass = [&]() -> std::optional<CatalogueError> {
      auto marks = marksOf(hashes);
      if (!marks) return marks.error();
      for (std::size_t k = 0; k < hashes.size(); ++k) take({(*marks)[k], counts[k]});
      given += hashes.size();
      hashes.clear();
      counts.clear();
      return std::nullopt;
    };
    // The outer SELECT lets the condition use the voice count by its name. The hash settles ties
    // of name and place, so the order is fixed.
    Statement rows = db_.prepare(
        "SELECT * FROM (SELECT m.sound_hash, (SELECT count(*) FROM voices v WHERE v.sound_hash = "
        "m.sound_hash) AS voices, m.name, m.place FROM marks m)" +
        std::string(orphansOnly ? " WHERE voices = 0" : "") + " ORDER BY name, place, sound_hash");
    while (rows.step()) {
      hashes.push_back(std::bit_cast<std::uint64_t>(rows.integer(0)));
      counts.push_back(static_cast<std::uint64_t>(rows.integer(1)));
      // A full batch is just small enough for marksOf to use lookups; one more would make it read
      // the whole table each time. 10000 sounds go in batches of 4096, 4096 and 1808.
      if (hashes.size() == kMostLookups) {
        if (auto failed = pass()) return *failed;
      }
    }
    if (auto failed = pass()) return *failed;
    return given;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<std::uint64_t, CatalogueError> Catalogue::forgetOrphans() {
  try {
    sqlite::Transaction transaction(db_);
    db_.exec(
        "DELETE FROM marks WHERE NOT EXISTS (SELECT 1 FROM voices v WHERE v.sound_hash = "
        "marks.sound_hash)");
    // Counts the rows of the latest DELETE itself, one for each sound, so it is read before
    // another statement changes rows.
    const auto forgotten = static_cast<std::uint64_t>(sqlite3_changes64(db_.handle()));
    transaction.commit();
    return forgotten;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<std::vector<TagCount>, CatalogueError> Catalogue::tagCounts() const {
  try {
    // A tag on two sounds, one held by three voices and the other by none, counts 2 sounds and 3
    // voices.
    Statement rows = db_.prepare(
        "SELECT t.tag, count(*), sum((SELECT count(*) FROM voices v WHERE v.sound_hash = "
        "t.sound_hash)) FROM mark_tags t GROUP BY t.tag ORDER BY t.tag");
    std::vector<TagCount> counts;
    while (rows.step()) {
      counts.push_back({std::string(rows.text(0)), static_cast<std::uint64_t>(rows.integer(1)),
                        static_cast<std::uint64_t>(rows.integer(2))});
    }
    return counts;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<ImportSummary, CatalogueError> Catalogue::importMarks(const MarksFeed& imported) {
  try {
    sqlite::Transaction transaction(db_);
    ImportSummary summary;
    MarksLookup held(db_);
    // A sound handed on twice merges into the result of its first time. An exception from the feed
    // other than SqliteError leaves importMarks before the commit.
    imported([&](const SoundMarks& marks) {
      ++summary.sounds;
      const SoundMarks kept = held.of(marks.soundHash);
      const MergedMarks merged = mergedMarks(kept, marks);
      if (merged.noteLeftOut) summary.notesLeftOut.push_back(marks.soundHash);
      // Marks that add nothing are neither written nor counted as changed, though a note left out
      // has been listed by then.
      if (merged.marks == kept) return;
      storeMarks(merged.marks);
      ++summary.changed;
    });
    transaction.commit();
    return summary;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

}  // namespace zem
