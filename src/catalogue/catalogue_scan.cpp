#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_schema.h"
#include "catalogue/folder_walk.h"
#include "catalogue/log_copier.h"
#include "catalogue/near_copies.h"
#include "catalogue/path_range.h"
#include "catalogue/scan_reading.h"
#include "library/voice_record.h"
#include "text/shown_path.h"
#include "text/text_forms.h"

namespace zem {
namespace {

using sqlite::Database;
using sqlite::Statement;

// A file the catalogue knew before the scan, with what it holds.
struct Known {
  std::string path;
  std::int64_t id = 0;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t inode = 0;
  bool image = false;
  bool problem = false;           // could not be opened or read
  std::uint64_t sources = 0;      // its voice, song and all files
  std::uint64_t sourcesRead = 0;  // those of them read whole
  std::uint64_t voices = 0;
  std::vector<UnreadablePlace> unreadable;  // the file, or sources in it, that could not be read
  bool met = false;
  bool forgotten = false;  // gone, or read again: its rows make way in this scan

  /// An image, a voice, song or all file, or unreadable.
  bool catalogued() const { return image || problem || sources > 0; }
  /// Could not be opened or read: tried again, whatever its stat says.
  bool retry() const { return problem && !image && sources == 0; }
};

bool under(const std::string& path, const std::string& folder) {
  const PathRange range = pathRangeOf(folder);
  return path == folder || (path >= range.from && path < range.to);
}

// The roots as absolute paths without "." and ".." parts or slashes at the end, each once,
// and none inside another; or the line that says why one cannot be scanned.
Expected<std::vector<std::string>, CatalogueError> absoluteRoots(std::vector<std::string> typed) {
  if (typed.empty()) typed.emplace_back(".");
  std::vector<std::string> roots;
  for (const std::string& root : typed) {
    std::error_code error;
    std::string path = std::filesystem::absolute(root, error).lexically_normal().native();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat info {};
    if (error || ::stat(path.c_str(), &info) != 0) {
      return CatalogueError{shownPath(root) + ": " +
                            (error ? error.message() : std::strerror(errno))};
    }
    roots.push_back(std::move(path));
  }
  std::sort(roots.begin(), roots.end());
  std::vector<std::string> kept;
  for (std::string& root : roots) {
    if (kept.empty() || !under(root, kept.back())) kept.push_back(std::move(root));
  }
  return kept;
}

// The catalogue's own files, which a scan of the folder holding them passes over.
std::set<scan::FileIdentity> ownFiles(const std::filesystem::path& db) {
  std::set<scan::FileIdentity> own;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    struct stat info {};
    if (::stat((db.native() + suffix).c_str(), &info) == 0) own.insert({info.st_dev, info.st_ino});
  }
  return own;
}

// A scan commits what it has read in batches, so that a stopped scan keeps every batch it
// committed and the next one reads only the rest: a batch goes once it is this old or holds
// this many voices (which bounds the memory it takes), and each file's rows go whole in one.
constexpr auto kBatchTime = std::chrono::seconds(1);
constexpr std::size_t kBatchVoices = 65536;

// A file read and waiting in a batch.
struct ReadMet {
  const scan::MetFile* met;
  scan::ReadFile file;
  std::optional<std::int64_t> oldId;  // the file's row from before, replaced by this one
};

// Whether a column holds the problem (NULL for none, as an empty one).
bool sameProblem(const Statement& row, int column, const std::string& problem) {
  return row.isNull(column) ? problem.empty() : row.text(column) == problem;
}

// Writes what the scan read, batch by batch, with statements prepared once.
class Recorder {
 public:
  Recorder(Database& db, bool intoEmpty)
      : index_(db.prepare("INSERT INTO voice_names(rowid, name_text) SELECT id, name_text FROM "
                          "voices WHERE id BETWEEN ?1 AND ?2")),
        file_(db.prepare("INSERT INTO files(path, size, mtime_ns, inode, image, problem) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")),
        source_(db.prepare("INSERT INTO sources(file_id, in_image, problem, voice_count) "
                           "VALUES (?1, ?2, ?3, ?4)")),
        set_(db.prepare(setInsert())),
        lastIdIs_(db.prepare("UPDATE last_voice_id SET id = ?1")),
        forgotten_(db.prepare("UPDATE name_index_upkeep SET forgotten = forgotten + ?1")),
        oldFile_(db.prepare("SELECT image, problem FROM files WHERE id = ?1")),
        oldSources_(db.prepare("SELECT id, in_image, problem, voice_count FROM sources WHERE "
                               "file_id = ?1 ORDER BY id")),
        oldVoices_(db.prepare("SELECT set_number, position, voice_hash FROM voices WHERE source_id "
                              "= ?1 ORDER BY id")),
        restat_(db.prepare("UPDATE files SET size = ?2, mtime_ns = ?3, inode = ?4 WHERE id = ?1")),
        db_(db),
        sounds_(db, intoEmpty),
        lastId_(std::max(db.number("SELECT id FROM last_voice_id"),
                         db.number("SELECT max(id) FROM voices"))) {}

  /// Forgets the files and everything in them, their names first, each in one statement.
  void forget(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return;
    db_.exec("CREATE TEMP TABLE IF NOT EXISTS forgotten(id INTEGER PRIMARY KEY)");
    Statement add = db_.prepare("INSERT INTO temp.forgotten(id) VALUES (?1)");
    for (const std::int64_t id : ids) add.bind(1, id).run();
    db_.exec(
        "INSERT INTO voice_names(voice_names, rowid, name_text) SELECT 'delete', v.id, "
        "v.name_text FROM voices v JOIN sources s ON s.id = v.source_id WHERE s.file_id IN "
        "(SELECT id FROM temp.forgotten)");
    forgotten_.bind(1, db_.changes()).run();
    db_.exec(
        "DELETE FROM files WHERE id IN (SELECT id FROM temp.forgotten);"
        "DELETE FROM temp.forgotten;");
  }

  /// Keeps a file read for the batch under way.
  void add(ReadMet read) {
    if (batch_.empty()) batchStart_ = std::chrono::steady_clock::now();
    for (const scan::Source& source : read.file.sources) batchVoices_ += source.voices.size();
    batch_.push_back(std::move(read));
  }

  bool batchFull() const {
    return batchVoices_ >= kBatchVoices ||
           (!batch_.empty() && std::chrono::steady_clock::now() - batchStart_ >= kBatchTime);
  }

  /// Writes the batch's files in the caller's transaction, each in place of its old row. A file
  /// read again that holds what the catalogue holds of it (a new time on the same voices) keeps
  /// its rows, and its voices their ids: only its stat values are new.
  void writeBatch() {
    std::erase_if(batch_, [this](const ReadMet& read) {
      if (!read.oldId || !holdsAlready(*read.oldId, read.file)) return false;
      restat_.bind(1, *read.oldId)
          .bind(2, static_cast<std::int64_t>(read.met->size))
          .bind(3, read.met->mtimeNs)
          .bind(4, static_cast<std::int64_t>(read.met->inode))
          .run();
      return true;
    });
    std::vector<std::int64_t> replaced;
    for (const ReadMet& read : batch_) {
      if (read.oldId) replaced.push_back(*read.oldId);
    }
    forget(replaced);
    const std::int64_t firstId = lastId_ + 1;
    for (const ReadMet& read : batch_) record(*read.met, read.file);
    fillIndexes(firstId, lastId_);
    if (lastId_ >= firstId) lastIdIs_.bind(1, lastId_).run();
    batch_.clear();
    batchVoices_ = 0;
  }

 private:
  // Whether the catalogue's rows of the file are what the file now gives: the same kind and
  // problem, the same sources in order, and in each the same voices (their places and the hashes
  // of all their bytes) in order.
  bool holdsAlready(std::int64_t fileId, const scan::ReadFile& file) {
    oldFile_.bind(1, fileId);
    const bool same = oldFile_.step() && (oldFile_.integer(0) != 0) == file.image &&
                      sameProblem(oldFile_, 1, file.problem);
    oldFile_.reset();
    if (!same) return false;
    std::size_t next = 0;
    bool sources = true;
    oldSources_.bind(1, fileId);
    while (sources && oldSources_.step()) {
      sources = next < file.sources.size() && sameSource(oldSources_, file.sources[next]);
      ++next;
    }
    oldSources_.reset();
    return sources && next == file.sources.size();
  }

  bool sameSource(const Statement& row, const scan::Source& source) {
    if (row.blob(1) != source.inImage || !sameProblem(row, 2, source.problem) ||
        row.integer(3) != static_cast<std::int64_t>(source.voices.size())) {
      return false;
    }
    std::size_t next = 0;
    bool same = true;
    oldVoices_.bind(1, row.integer(0));
    while (same && oldVoices_.step()) {
      const scan::Voice* voice = next < source.voices.size() ? &source.voices[next] : nullptr;
      same = voice != nullptr && oldVoices_.integer(0) == voice->set &&
             oldVoices_.integer(1) == voice->position &&
             std::bit_cast<std::uint64_t>(oldVoices_.integer(2)) == voice->voiceHash;
      ++next;
    }
    oldVoices_.reset();
    return same && next == source.voices.size();
  }

  // The one place where what is indexed from the voices is filled, once a batch's rows are in:
  // the batch's voices hold the ids from firstId to lastId, one after another in place order
  // (batch_ still holds them as read). The names go into the trigram index with one statement
  // (row by row, each statement would flush the index's pending terms); the sounds' bands
  // into the near-copy index.
  void fillIndexes(std::int64_t firstId, std::int64_t lastId) {
    index_.bind(1, firstId).bind(2, lastId).run();
    for (const ReadMet& read : batch_) {
      for (const scan::Source& source : read.file.sources) {
        for (const scan::Voice& voice : source.voices) sounds_.add(voice.soundHash, voice.bands);
      }
    }
    sounds_.finish(firstId);
  }

  void record(const scan::MetFile& met, const scan::ReadFile& file) {
    file_.bindBlob(1, met.path)
        .bind(2, static_cast<std::int64_t>(met.size))
        .bind(3, met.mtimeNs)
        .bind(4, static_cast<std::int64_t>(met.inode))
        .bind(5, file.image ? 1 : 0);
    if (!file.problem.empty()) file_.bindText(6, file.problem);
    file_.run();
    const std::int64_t fileId = db_.lastInsertId();
    for (const scan::Source& source : file.sources) {
      source_.bind(1, fileId).bindBlob(2, source.inImage);
      if (!source.problem.empty()) source_.bindText(3, source.problem);
      source_.bind(4, static_cast<std::int64_t>(source.voices.size())).run();
      const std::int64_t sourceId = db_.lastInsertId();
      for (std::size_t set = 0; set < source.voices.size(); set += kSetVoices) {
        for (std::size_t v = 0; v < kSetVoices; ++v) {
          const scan::Voice& voice = source.voices[set + v];
          const int p = static_cast<int>(v) * kVoiceFields;
          set_.bind(p + 1, sourceId)
              .bind(p + 2, voice.set)
              .bind(p + 3, voice.position)
              .bindBlob(p + 4, voice.name, sqlite::Holding::Borrowed)
              .bindText(p + 5, voice.nameText, sqlite::Holding::Borrowed)
              .bind(p + 6, voice.category)
              .bind(p + 7, std::bit_cast<std::int64_t>(voice.soundHash))
              .bind(p + 8, std::bit_cast<std::int64_t>(voice.voiceHash))
              .bind(p + 9, ++lastId_);
        }
        set_.run();
      }
    }
  }

  // The voices of a set go in with one statement, a row of kVoiceFields for each: a statement
  // a voice cost a third more. Every parameter is bound anew for each set, so the names are
  // bound where the batch holds them.
  static constexpr int kVoiceFields = 9;
  static constexpr auto kSetVoices = static_cast<std::size_t>(kVoicesPerBank);
  static std::string setInsert() {
    std::string sql =
        "INSERT INTO voices(source_id, set_number, position, name, name_text, category, "
        "sound_hash, voice_hash, id) VALUES ";
    for (int v = 0; v < kVoicesPerBank; ++v) {
      sql += v > 0 ? ",(" : "(";
      for (int f = 1; f <= kVoiceFields; ++f) {
        sql += (f > 1 ? ",?" : "?") + std::to_string(v * kVoiceFields + f);
      }
      sql += ")";
    }
    return sql;
  }

  Statement index_, file_, source_, set_, lastIdIs_, forgotten_;
  Statement oldFile_, oldSources_, oldVoices_, restat_;
  Database& db_;
  near_copies::SoundIndex sounds_;
  // The voices of a scan get the ids after the highest ever given, one after another.
  std::int64_t lastId_;
  std::vector<ReadMet> batch_;
  std::size_t batchVoices_ = 0;
  std::chrono::steady_clock::time_point batchStart_;
};

// Whether the pages of the tables and indexes leave unused as much as a share of the file, which
// only a VACUUM gives back. Without SQLite's table of the pages to tell, they are taken to.
bool unusedInPages(const Database& db, std::int64_t share) {
  if (sqlite3_compileoption_used("ENABLE_DBSTAT_VTAB") == 0) return true;
  Statement pages =
      db.prepare("SELECT sum(unused) * ?1 >= sum(pgsize) FROM dbstat WHERE aggregate = TRUE");
  return pages.bind(1, share).step() && pages.integer(0) != 0;
}

// Gives back what rescans leave unused, once it is worth the time. Once the voices forgotten
// since the last time come to an eighth of those held, the name index is merged whole (names
// taken out stay in its pages until then), the near-copy index is written anew without the
// sounds no voice has any more, and the file is made anew by VACUUM should its pages leave a
// thirty-second of it unused: an index of random keys (the voices by sound) that rescans add
// to fills its pages less than a fresh scan's sorted one, and no page-by-page upkeep gives that
// back. Rescans of a few files leave little of that (a fresh scan of a million voices leaves
// 1.7% of its pages unused, 32 rescans of 1% of the files after a VACUUM 2.4%), so the VACUUM
// comes seldom; the look at the pages takes a sixteenth of its time. Free pages are given back
// once they are a sixteenth of the file.
void giveBackFreePages(Database& db) {
  constexpr std::int64_t kForgottenShare = 8;
  constexpr std::int64_t kUnusedShare = 32;
  constexpr std::int64_t kFreeShare = 16;
  const std::int64_t forgotten = db.number("SELECT forgotten FROM name_index_upkeep");
  if (forgotten > 0 &&
      forgotten * kForgottenShare >= db.number("SELECT sum(voice_count) FROM sources")) {
    sqlite::Transaction transaction(db);
    db.exec(
        "INSERT INTO voice_names(voice_names) VALUES ('optimize');"
        "UPDATE name_index_upkeep SET forgotten = 0");
    near_copies::compactBands(db);
    transaction.commit();
    if (unusedInPages(db, kUnusedShare)) {
      db.exec("VACUUM");
      return;
    }
  }
  if (db.number("PRAGMA freelist_count") * kFreeShare >= db.number("PRAGMA page_count")) {
    db.exec("PRAGMA incremental_vacuum");
  }
}

// The transactions of every scan so far; each of a scan's own adds one before it commits.
std::int64_t scanCommits(const Database& db) {
  return db.number("SELECT count FROM scan_commits");
}

std::int64_t countScanCommit(Database& db) {
  db.exec("UPDATE scan_commits SET count = count + 1");
  return scanCommits(db);
}

bool catalogued(const scan::ReadFile& file) {
  return file.image || !file.problem.empty() || !file.sources.empty();
}

// Why a file read was passed over: its contents are none of the keyboard's, whatever its name.
std::string passedOverReason(std::string_view path, bool inImage) {
  const std::string name = upperCase(path.substr(path.rfind('/') + 1));
  for (const char* extension : {".A1V", ".A1S", ".A1A"}) {
    if (name.ends_with(extension)) return "named like a voice, song or all file, but holds none";
  }
  return inImage ? "not a voice, song or all file"
                 : "neither a voice, song or all file nor a disk image";
}

void notePassedOver(const scan::MetFile& met, const scan::ReadFile& file, ScanSummary& summary) {
  if (file.read && !catalogued(file)) {
    summary.passedOver.push_back({met.path, "", passedOverReason(met.path, false)});
  }
  for (const std::string& inImage : file.passedOverInImage) {
    summary.passedOver.push_back({met.path, inImage, passedOverReason(inImage, true)});
  }
}

bool inPathOrder(const UnreadablePlace& a, const UnreadablePlace& b) {
  return std::tie(a.file, a.inImage) < std::tie(b.file, b.inImage);
}

// The totals of the files a scan reads, as it records them.
void countRead(const scan::MetFile& met, const scan::ReadFile& file, ScanSummary& summary) {
  if (file.image) ++summary.images;
  if (!file.problem.empty()) summary.unreadable.push_back({met.path, "", file.problem});
  for (const scan::Source& source : file.sources) {
    summary.voices += source.voices.size();
    if (source.problem.empty()) {
      ++summary.files;
    } else {
      summary.unreadable.push_back({met.path, source.inImage, source.problem});
    }
  }
}

// The files the catalogue holds under the roots, in path order.
struct KnownFiles {
  std::vector<Known> files;

  Known* find(const std::string& path) {
    // The walk meets the files nearly in path order: the one after the last found comes first.
    if (next_ < files.size() && files[next_].path == path) return &files[next_++];
    const auto it =
        std::lower_bound(files.begin(), files.end(), path,
                         [](const Known& k, const std::string& p) { return k.path < p; });
    if (it == files.end() || it->path != path) return nullptr;
    next_ = static_cast<std::size_t>(it - files.begin()) + 1;
    return &*it;
  }

  /// The totals of the files the scan keeps as they were.
  void countKept(ScanSummary& summary) const {
    for (const Known& k : files) {
      if (k.forgotten) continue;
      summary.files += k.sourcesRead;
      summary.images += k.image ? 1 : 0;
      summary.voices += k.voices;
      summary.unreadable.insert(summary.unreadable.end(), k.unreadable.begin(), k.unreadable.end());
    }
  }

 private:
  std::size_t next_ = 0;
};

// The files come through the index of paths, in path order; the sources are read whole, which
// takes a fraction of looking up each file's sources.
KnownFiles knownFiles(const Database& db, const std::vector<std::string>& roots) {
  KnownFiles known;
  Statement files = db.prepare(
      "SELECT id, path, size, mtime_ns, inode, image, problem FROM files "
      "WHERE path >= ?1 AND path < ?3 AND (path = ?1 OR path >= ?2) ORDER BY path");
  for (const std::string& root : roots) {
    const PathRange range = pathRangeOf(root);
    files.bindBlob(1, range.root).bindBlob(2, range.from).bindBlob(3, range.to);
    while (files.step()) {
      Known& k = known.files.emplace_back();
      k.id = files.integer(0);
      k.path = files.blob(1);
      k.size = static_cast<std::uint64_t>(files.integer(2));
      k.mtimeNs = files.integer(3);
      k.inode = static_cast<std::uint64_t>(files.integer(4));
      k.image = files.integer(5) != 0;
      k.problem = !files.isNull(6);
      if (k.problem) k.unreadable.push_back({k.path, "", std::string(files.text(6))});
    }
    files.reset();
  }
  // Roots side by side need not be in path order ("a b" comes before "a/").
  if (roots.size() > 1) {
    std::sort(known.files.begin(), known.files.end(),
              [](const Known& a, const Known& b) { return a.path < b.path; });
  }

  std::vector<Known*> byId;
  byId.reserve(known.files.size());
  for (Known& k : known.files) byId.push_back(&k);
  std::sort(byId.begin(), byId.end(), [](const Known* a, const Known* b) { return a->id < b->id; });
  Statement sources = db.prepare("SELECT file_id, in_image, problem, voice_count FROM sources");
  while (sources.step()) {
    const std::int64_t fileId = sources.integer(0);
    const auto it = std::lower_bound(byId.begin(), byId.end(), fileId,
                                     [](const Known* k, std::int64_t id) { return k->id < id; });
    if (it == byId.end() || (*it)->id != fileId) continue;
    Known& k = **it;
    ++k.sources;
    k.voices += static_cast<std::uint64_t>(sources.integer(3));
    if (sources.isNull(2)) {
      ++k.sourcesRead;
    } else {
      k.unreadable.push_back({k.path, std::string(sources.blob(1)), std::string(sources.text(2))});
    }
  }
  return known;
}

}  // namespace

Expected<ScanSummary, CatalogueError> Catalogue::scan(const ScanRequest& request) {
  const auto roots = absoluteRoots(request.roots);
  if (!roots) return roots.error();
  try {
    // The walk and the files gone are one transaction, each batch of files read another. The
    // write lock is taken first, so that two scans never interleave: a scan that finds the
    // catalogue written by another between its batches stops.
    std::optional<sqlite::Transaction> transaction(std::in_place, db_);
    scan::Walk walk;
    const std::set<scan::FileIdentity> own = ownFiles(path_);
    // The walk goes on beside the look at the catalogue, which takes about as long; where no
    // thread is to be had, it comes after.
    std::future<void> walked = std::async(std::launch::async | std::launch::deferred, [&] {
      for (const std::string& root : *roots) scan::walkRoot(root, own, walk);
    });
    KnownFiles known = knownFiles(db_, *roots);
    walked.get();
    std::vector<const scan::MetFile*> toRead;
    std::vector<const Known*> before;  // the catalogue's row of each, if it had one
    std::vector<scan::FileToRead> reads;
    std::vector<bool> statChanged;  // false for a file read again only because it failed before
    std::uint64_t bytes = 0;
    for (const scan::MetFile& met : walk.files) {
      Known* k = known.find(met.path);
      bool same = false;
      if (k != nullptr) {
        k->met = true;
        same = k->size == met.size && k->mtimeNs == met.mtimeNs && k->inode == met.inode;
        if (same && !k->retry()) continue;
        k->forgotten = true;
      }
      statChanged.push_back(!same);
      toRead.push_back(&met);
      before.push_back(k);
      reads.push_back({met.path, met.size});
      bytes += met.size;
    }

    ScanSummary summary;
    // Files under a folder that could not be read may well be there still.
    const auto inUnreadableFolder = [&](const std::string& path) {
      return std::any_of(walk.unreadable.begin(), walk.unreadable.end(),
                         [&](const UnreadablePlace& folder) { return under(path, folder.file); });
    };
    std::vector<std::int64_t> gone;
    for (Known& k : known.files) {
      if (k.met || inUnreadableFolder(k.path)) continue;
      k.forgotten = true;
      gone.push_back(k.id);
      if (k.catalogued()) ++summary.gone;
    }
    // The totals under the roots: those of the files kept, then of each file as it is read.
    known.countKept(summary);
    const auto finish = [&] {
      giveBackFreePages(db_);
      summary.unreadable.insert(summary.unreadable.end(), walk.unreadable.begin(),
                                walk.unreadable.end());
      std::sort(summary.unreadable.begin(), summary.unreadable.end(), inPathOrder);
      std::sort(summary.passedOver.begin(), summary.passedOver.end(), inPathOrder);
      return summary;
    };
    if (request.progress != nullptr) request.progress->planned(reads.size(), bytes);
    if (reads.empty() && gone.empty()) {
      // Nothing changed, so nothing is written. A first scan stopped just before its end may
      // have left the index by sound unmade.
      catalogue_schema::makeSoundIndex(db_);
      transaction->commit();
      return finish();
    }

    // A scan into an empty catalogue makes the index of the voices by sound once the voices
    // are in (row by row it costs more); any other keeps it, or makes it first should a stopped
    // first scan have left it unmade: the near-copy index asks it which sounds it holds.
    const bool intoEmpty = db_.number("SELECT EXISTS (SELECT 1 FROM voices)") == 0;
    if (intoEmpty) {
      catalogue_schema::dropSoundIndex(db_);
    } else {
      catalogue_schema::makeSoundIndex(db_);
    }
    Recorder recorder(db_, intoEmpty);
    recorder.forget(gone);
    std::int64_t commits = countScanCommit(db_);
    transaction->commit();
    // The batches' pages go from the log into the file beside the writing of the next.
    std::optional<sqlite::LogCopier> logCopier(std::in_place, db_, path_);
    // The next transaction, after the last one of this scan and of no other scan.
    const auto begin = [&] {
      transaction.emplace(db_);
      if (scanCommits(db_) != commits) {
        throw sqlite::SqliteError(SQLITE_BUSY, "another scan changed it meanwhile");
      }
    };

    std::uint64_t done = 0;
    std::uint64_t bytesDone = 0;
    scan::readInOrder(reads, request.threads, [&](std::size_t i, scan::ReadFile&& file) {
      const scan::MetFile& met = *toRead[i];
      const Known* k = before[i];
      const bool counts = catalogued(file) || (k != nullptr && k->catalogued());
      if (counts && statChanged[i]) ++(k != nullptr ? summary.changed : summary.added);
      if (file.read) ++summary.filesRead;
      notePassedOver(met, file, summary);
      countRead(met, file, summary);
      recorder.add({&met, std::move(file),
                    k != nullptr ? std::optional<std::int64_t>(k->id) : std::nullopt});
      if (recorder.batchFull()) {
        begin();
        recorder.writeBatch();
        commits = countScanCommit(db_);
        transaction->commit();
        logCopier->committed();
      }
      bytesDone += met.size;
      if (request.progress != nullptr) request.progress->advanced(++done, bytesDone);
    });

    begin();
    recorder.writeBatch();
    catalogue_schema::makeSoundIndex(db_);
    countScanCommit(db_);
    transaction->commit();
    logCopier.reset();
    return finish();
  } catch (const sqlite::SqliteError& e) {
    return failure(e);
  }
}

}  // namespace zem
