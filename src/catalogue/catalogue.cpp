#include "catalogue/catalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "catalogue/catalogue_schema.h"
#include "catalogue/mark_filter_sql.h"
#include "catalogue/path_range.h"
#include "catalogue/voice_tables.h"
#include "system/file_errors.h"
#include "text/cp437.h"
#include "text/shown_path.h"

namespace zem {
namespace {

using sqlite::SqliteError;
using sqlite::Statement;
namespace schema = catalogue_schema;

// Another program scanning holds the catalogue only as long as its scan: a short wait lets a
// find slip past a commit, and a longer one would look like a hang.
constexpr int kBusyMilliseconds = 300;
// A catalogue is used by one thread at a time, so SQLite need not lock the connection.
constexpr int kOneThread = SQLITE_OPEN_NOMUTEX;
// Room for the pages a scan changes; the default spills a large scan to the log page by page.
constexpr const char* kCachePages = "PRAGMA cache_size = -32768";
// A reader keeps a small cache (the default is 2 MB): the system's page cache holds the file
// anyway, and the librarian's Find stays within a few megabytes.
constexpr const char* kReaderCachePages = "PRAGMA cache_size = -512";
// PRAGMA auto_vacuum's number for INCREMENTAL.
constexpr std::int64_t kIncrementalVacuum = 2;

// Every voice query reads the voice's id, the columns that tell its place, then these, in this
// order; the two hashes are the sixth and the seventh of them.
constexpr std::string_view kVoiceFields =
    "v.set_number, v.position, v.name, v.name_text, v.category, v.sound_hash, v.voice_hash";
constexpr int kSoundHashField = 5;
constexpr int kVoiceHashField = 6;
const std::string kVoiceColumns =
    "SELECT v.id, f.path, s.in_image, " + std::string(kVoiceFields) + std::string(kVoiceTables);
constexpr int kVoiceColumnsFields = 3;  // where kVoiceFields start in kVoiceColumns
constexpr int kVoiceColumnCount = kVoiceColumnsFields + 7;
const std::string kPlaceOrder = " ORDER BY " + std::string(kPlaceColumns);

// The voices of the groups of equal HASH, each with its group's first place (the column after
// the voice's), in place order. A place is one number: the rank of the voice's source in path
// order, its set and its position. The sources are ranked first, once each.
constexpr const char* kDuplicates = R"(
WITH ranked AS MATERIALIZED (
  SELECT s.id AS source_id, row_number() OVER (ORDER BY f.path, s.in_image) << 32 AS rank
  FROM sources s JOIN files f ON f.id = s.file_id),
found AS MATERIALIZED (
  SELECT v.id, r.rank + (v.set_number << 8) + v.position AS place,
    min(r.rank + (v.set_number << 8) + v.position) OVER (PARTITION BY v.HASH) AS first
  FROM voices v CROSS JOIN ranked r ON r.source_id = v.source_id
  WHERE v.HASH IN (SELECT HASH FROM voices GROUP BY HASH HAVING count(*) > 1))
)";

// A voice from its row: the id, the place (its file and path in an image, which the caller
// read from the columns that tell them), then kVoiceFields from the column given on.
CatalogueVoice voiceFromRow(const Statement& row, VoicePlace place, int fields) {
  CatalogueVoice voice;
  voice.id = row.integer(0);
  voice.place = std::move(place);
  voice.place.set = static_cast<int>(row.integer(fields));
  voice.place.position = static_cast<int>(row.integer(fields + 1));
  const std::string_view name = row.blob(fields + 2);
  std::copy_n(name.begin(), std::min(name.size(), voice.name.size()), voice.name.begin());
  voice.nameText = row.text(fields + 3);
  voice.category = static_cast<int>(row.integer(fields + 4));
  voice.soundHash = std::bit_cast<std::uint64_t>(row.integer(fields + kSoundHashField));
  voice.voiceHash = std::bit_cast<std::uint64_t>(row.integer(fields + kVoiceHashField));
  return voice;
}

// A voice from a row of kVoiceColumns.
CatalogueVoice voiceOfRow(const Statement& row) {
  return voiceFromRow(row, {std::string(row.blob(1)), std::string(row.blob(2))},
                      kVoiceColumnsFields);
}

// The text as one phrase of an FTS5 query: in double quotes, each quote doubled.
std::string phrase(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// The text as a LIKE pattern that matches it anywhere, its wildcards taken literally.
std::string likePattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// The one line that tells why the database at the path failed.
CatalogueError failureOf(const std::filesystem::path& path, const SqliteError& error) {
  const std::string where = shownPath(path.native()) + ": ";
  switch (error.code()) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return {where + error.what() +
              "; the catalogue is only a cache: delete it and run zemtool scan"};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {where + "the catalogue is in use by another program (" + error.what() + ")"};
    default:
      return {where + error.what()};
  }
}

// SQLite makes a catalogue's -wal and -shm files with the catalogue's own mode. Made while the
// catalogue was read-only (by a find, or by a scan that could not write), they stay read-only
// once it may be written again, and every scan then fails with "attempt to write a readonly
// database". The user's own are given the write permission the catalogue has.
void letSideFilesBeWritten(const std::filesystem::path& db) {
  struct stat catalogue {};
  if (::stat(db.c_str(), &catalogue) != 0) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = db.native() + suffix;
    struct stat info {};
    if (::lstat(side.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    const mode_t missing = catalogue.st_mode & 0222 & ~info.st_mode;
    if (missing != 0) static_cast<void>(::chmod(side.c_str(), (info.st_mode | missing) & 07777));
  }
}

}  // namespace

Catalogue::Catalogue(std::filesystem::path path, sqlite::Database db)
    : path_(std::move(path)), db_(std::move(db)) {}

CatalogueError Catalogue::failure(const SqliteError& error) const {
  return failureOf(path_, error);
}

Expected<Catalogue, CatalogueError> Catalogue::open(const std::filesystem::path& db,
                                                    Access access) {
  const std::string where = shownPath(db.native()) + ": ";
  const bool writing = access != Access::ReadOnly;
  // Only a scan makes a catalogue or rebuilds one of another version.
  const bool making = access == Access::ReadWrite;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(db, error);
  if (!making && status.type() == std::filesystem::file_type::not_found) {
    return CatalogueError{where + "no catalogue here yet; make one with zemtool scan", true};
  }
  // A folder on the way that may not be looked into, say.
  if (!making && !std::filesystem::exists(status)) return CatalogueError{where + error.message()};
  // SQLite would wait for ever at the open of a pipe put in the catalogue's place.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return CatalogueError{where + notRegularFileError().message()};
  }
  // The file is made in a folder that must be there: a mistyped --db folder is named.
  if (making && db.has_parent_path()) {
    const std::filesystem::file_status folder = std::filesystem::status(db.parent_path(), error);
    if (!std::filesystem::is_directory(folder)) {
      // The system's reason: missing, a file, or a folder on the way that may not be searched.
      if (!error) error = std::make_error_code(std::errc::not_a_directory);
      return CatalogueError{shownPath(db.parent_path().native()) + ": " + error.message()};
    }
  }
  if (writing) letSideFilesBeWritten(db);
  try {
    const int flags = making    ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                      : writing ? SQLITE_OPEN_READWRITE
                                : SQLITE_OPEN_READONLY;
    Catalogue catalogue(db, sqlite::Database(db, flags | kOneThread));
    sqlite::Database& d = catalogue.db_;
    sqlite3_busy_timeout(d.handle(), kBusyMilliseconds);
    d.exec("PRAGMA foreign_keys = ON");
    const schema::State state = schema::stateOf(d, kSchemaVersion);
    if (state == schema::State::Stranger) {
      return CatalogueError{where + "not a catalogue of zemtool's; name another with --db"};
    }
    if (!making && state == schema::State::Empty) {
      return CatalogueError{where + "the catalogue is empty; make it with zemtool scan"};
    }
    if (!making && state == schema::State::OtherVersion) {
      return CatalogueError{where + "the catalogue is of another version; run zemtool scan"};
    }
    if (!writing) d.exec(kReaderCachePages);
    if (making) {
      const bool anew = state != schema::State::Current;
      // Pages that rescans free are given back to the file system (giveBackFreePages); the
      // mode is chosen before the first table, or else by a VACUUM of the emptied file.
      if (anew) d.exec("PRAGMA auto_vacuum = INCREMENTAL");
      d.exec("PRAGMA journal_mode = WAL");
      d.exec("PRAGMA synchronous = NORMAL");
      d.exec(kCachePages);
      if (anew) {
        // The catalogue is a cache, so one of another version is simply made anew.
        d.exec("PRAGMA foreign_keys = OFF");
        sqlite::Transaction transaction(d);
        schema::create(d, kSchemaVersion);
        transaction.commit();
        d.exec("PRAGMA foreign_keys = ON");
        if (d.number("PRAGMA auto_vacuum") != kIncrementalVacuum) d.exec("VACUUM");
      }
    }
    return catalogue;
  } catch (const SqliteError& e) {
    return failureOf(db, e);
  }
}

std::string Catalogue::voiceQuery(std::string_view where) {
  return kVoiceColumns + std::string(where);
}

std::vector<CatalogueVoice> Catalogue::voicesFrom(Statement& statement) {
  std::vector<CatalogueVoice> voices;
  while (statement.step()) voices.push_back(voiceOfRow(statement));
  statement.reset();
  return voices;
}

std::uint64_t Catalogue::eachVoice(const std::string& where,
                                   const std::function<void(Statement&)>& bind,
                                   const std::string& order, const VoiceTaker& take) const {
  Statement statement = db_.prepare(voiceQuery(where + order));
  bind(statement);
  std::uint64_t count = 0;
  for (; statement.step(); ++count) take(voiceOfRow(statement));
  return count;
}

Catalogue::VoiceFilter Catalogue::filterOf(const FindQuery& query, bool byText) {
  // Fragments of three characters or more go through the trigram index; shorter ones, which
  // it cannot hold, are compared name by name (upper and lower case meet in ASCII there).
  // Blanks at the end of the text meet the blanks that fill a name to its 10 characters, which
  // the names' text and so the index leave out: the text before them is found as any other,
  // and the whole text is then looked for in the name filled out again.
  const std::string_view text = query.text;
  const std::string_view front = text.substr(0, text.find_last_not_of(' ') + 1);
  std::string where(kEveryVoice);
  const bool indexed = byText && utf8CharacterCount(front) >= 3;
  const bool liked = byText && !indexed && !front.empty();
  if (indexed) {
    where += " AND v.id IN (SELECT rowid FROM voice_names WHERE voice_names MATCH ?1)";
  } else if (liked) {
    where += " AND v.name_text LIKE ?1 ESCAPE '\\'";
  }
  const bool endBlanks = byText && front.size() != text.size();
  if (endBlanks) where += " AND substr(v.name_text || '          ', 1, 10) LIKE ?6 ESCAPE '\\'";
  if (query.category) where += " AND v.category = ?2";
  const PathRange under = pathRangeOf(query.inPath);
  const bool everywhere = under.root.empty() || under.root == "/";
  if (!everywhere) where += " AND (f.path = ?3 OR (f.path >= ?4 AND f.path < ?5))";
  where += markFilterSql(query.marks);
  return {where, [query, front = std::string(front), indexed, liked, endBlanks, everywhere,
                  under](Statement& s) {
            if (indexed) s.bindText(1, phrase(front));
            if (liked) s.bindText(1, likePattern(front));
            if (endBlanks) s.bindText(6, likePattern(query.text));
            if (query.category) s.bind(2, *query.category);
            if (!everywhere) {
              s.bindBlob(3, under.root).bindBlob(4, under.from).bindBlob(5, under.to);
            }
            bindMarkFilter(s, query.marks);
          }};
}

Expected<std::uint64_t, CatalogueError> Catalogue::find(const FindQuery& query,
                                                        const VoiceTaker& take,
                                                        std::uint64_t most) const {
  try {
    const VoiceFilter filter = filterOf(query, true);
    if (most == 0) return eachVoice(filter.where, filter.bind, kPlaceOrder, take);
    // The first ones in place order need a sort of no more than those; the count none.
    eachVoice(filter.where, filter.bind,
              kPlaceOrder + std::string(" LIMIT ") + std::to_string(most), take);
    Statement count = db_.prepare("SELECT count(*)" + std::string(kVoiceTables) + filter.where);
    filter.bind(count);
    return static_cast<std::uint64_t>(count.step() ? count.integer(0) : 0);
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<std::uint64_t, CatalogueError> Catalogue::find(const FindQuery& query, VoiceOrder order,
                                                        const VoiceTaker& take) const {
  const std::string place = " " + std::string(kPlaceColumns);
  const std::string byName = " v.name_text," + place;
  const auto orderBy = [&]() -> std::string {
    switch (order) {
      case VoiceOrder::Name:
        return " ORDER BY" + byName;
      case VoiceOrder::NameAnyCase:
        // SQLite's upper() changes the letters a to z alone, as upperCase does.
        return " ORDER BY upper(v.name_text)," + place;
      case VoiceOrder::Category:
        return " ORDER BY v.category," + place;
      case VoiceOrder::CategoryAndName:
        return " ORDER BY v.category," + byName;
      case VoiceOrder::Rating:
        return " ORDER BY coalesce((SELECT m.rating FROM marks m WHERE m.sound_hash = "
               "v.sound_hash), -1) DESC," +
               byName;
      case VoiceOrder::Id:
        return " ORDER BY v.id";
      case VoiceOrder::Place:
        break;
    }
    return kPlaceOrder;
  };
  try {
    const VoiceFilter filter = filterOf(query, true);
    return eachVoice(filter.where, filter.bind, orderBy(), take);
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<bool, CatalogueError> Catalogue::holds(const std::string& path) const {
  const PathRange under = pathRangeOf(path);
  try {
    Statement statement =
        db_.prepare("SELECT 1 FROM files WHERE path = ?1 OR (path >= ?2 AND path < ?3) LIMIT 1");
    statement.bindBlob(1, under.root).bindBlob(2, under.from).bindBlob(3, under.to);
    return statement.step();
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<std::optional<CatalogueVoice>, CatalogueError> Catalogue::voiceById(
    std::int64_t id) const {
  try {
    std::optional<CatalogueVoice> voice;
    eachVoice(
        "WHERE v.id = ?1", [&](Statement& s) { s.bind(1, id); }, "",
        [&](const CatalogueVoice& found) { voice = found; });
    return voice;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

Expected<std::uint64_t, CatalogueError> Catalogue::duplicates(Sameness sameness,
                                                              const GroupTaker& take) const {
  std::string sql = kDuplicates;
  const std::string hash = sameness == Sameness::Sound ? "sound_hash" : "voice_hash";
  for (std::size_t at = sql.find("HASH"); at != std::string::npos; at = sql.find("HASH", at)) {
    sql.replace(at, 4, hash);
  }
  sql += "SELECT v.id, f.path, s.in_image, " + std::string(kVoiceFields) +
         ", g.first FROM found g JOIN voices v ON v.id = g.id JOIN sources s ON s.id = "
         "v.source_id JOIN files f ON f.id = s.file_id ORDER BY g.first, g.place";
  try {
    Statement rows = db_.prepare(sql);
    std::uint64_t groups = 0;
    std::int64_t first = 0;
    while (rows.step()) {
      const std::int64_t groupFirst = rows.integer(kVoiceColumnCount);
      if (groups == 0 || groupFirst != first) ++groups;
      first = groupFirst;
      take(groups, voiceOfRow(rows));
    }
    return groups;
  } catch (const SqliteError& e) {
    return failure(e);
  }
}

}  // namespace zem
