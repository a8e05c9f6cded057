#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_schema.h"
#include "catalogue/folder_walk.h"
#include "catalogue/near_copies.h"
#include "catalogue/scan_reading.h"
#include "text/shown_path.h"
#include "text/text_forms.h"

namespace zem {
namespace {

using sqlite::Database;
using sqlite::Statement;

// A file the catalogue knew before the scan.
struct Known {
  std::int64_t id = 0;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t inode = 0;
  bool catalogued = false;  // an image, a voice, song or all file, or unreadable
  bool retry = false;       // could not be opened or read: tried again, whatever its stat says
  bool met = false;
};

// The paths under a root: the root itself, and from "ROOT/" to just before "ROOT0".
struct Range {
  std::string root;
  std::string from;
  std::string to;
};

Range rangeOf(const std::string& root) {
  const std::string from = root.back() == '/' ? root : root + "/";
  std::string to = from;
  to.back() = '0';
  return {root, from, to};
}

bool under(const std::string& path, const std::string& folder) {
  const Range range = rangeOf(folder);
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

// Writes what the scan read, with statements prepared once.
class Recorder {
 public:
  explicit Recorder(Database& db)
      : index_(db.prepare("INSERT INTO voice_names(rowid, name_text) SELECT id, name_text FROM "
                          "voices WHERE id BETWEEN ?1 AND ?2")),
        file_(db.prepare("INSERT INTO files(path, size, mtime_ns, inode, image, problem) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")),
        source_(db.prepare("INSERT INTO sources(file_id, in_image, problem) VALUES (?1, ?2, ?3)")),
        voice_(db.prepare("INSERT INTO voices(source_id, set_number, position, name, name_text, "
                          "category, sound_hash, voice_hash, id) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")),
        db_(db),
        sounds_(db),
        lastId_(std::max(db.number("SELECT id FROM last_voice_id"),
                         db.number("SELECT max(id) FROM voices"))),
        firstId_(lastId_ + 1) {}

  /// Forgets the files and everything in them, their names first, each in one statement.
  void forget(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return;
    db_.exec("CREATE TEMP TABLE IF NOT EXISTS forgotten(id INTEGER PRIMARY KEY)");
    Statement add = db_.prepare("INSERT INTO temp.forgotten(id) VALUES (?1)");
    for (const std::int64_t id : ids) add.bind(1, id).run();
    db_.exec(
        "INSERT INTO voice_names(voice_names, rowid, name_text) SELECT 'delete', v.id, "
        "v.name_text FROM voices v JOIN sources s ON s.id = v.source_id WHERE s.file_id IN "
        "(SELECT id FROM temp.forgotten);"
        "DELETE FROM files WHERE id IN (SELECT id FROM temp.forgotten);"
        "DELETE FROM temp.forgotten;");
  }

  /// Puts the names of the voices recorded into the name index, and keeps the last id given.
  void finish() {
    sounds_.finish();
    if (lastId_ < firstId_) return;
    index_.bind(1, firstId_).bind(2, lastId_).run();
    db_.prepare("UPDATE last_voice_id SET id = ?1").bind(1, lastId_).run();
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
      source_.run();
      const std::int64_t sourceId = db_.lastInsertId();
      for (const scan::Voice& voice : source.voices) {
        voice_.bind(1, sourceId)
            .bind(2, voice.set)
            .bind(3, voice.position)
            .bindBlob(4, voice.name)
            .bindText(5, voice.nameText)
            .bind(6, voice.category)
            .bind(7, std::bit_cast<std::int64_t>(voice.soundHash))
            .bind(8, std::bit_cast<std::int64_t>(voice.voiceHash))
            .bind(9, ++lastId_)
            .run();
        sounds_.add(voice.sound, voice.soundHash);
      }
    }
  }

 private:
  Statement index_, file_, source_, voice_;
  Database& db_;
  near_copies::SoundIndex sounds_;
  // The voices of this scan get the ids after the highest ever given, one after another.
  std::int64_t lastId_;
  std::int64_t firstId_;
};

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

// The files the catalogue holds under the roots.
std::unordered_map<std::string, Known> knownFiles(const Database& db,
                                                  const std::vector<std::string>& roots) {
  Statement query = db.prepare(
      "SELECT f.id, f.path, f.size, f.mtime_ns, f.inode, "
      "f.image OR f.problem IS NOT NULL OR EXISTS (SELECT 1 FROM sources s WHERE s.file_id = "
      "f.id), "
      "f.problem IS NOT NULL AND NOT f.image AND NOT EXISTS "
      "(SELECT 1 FROM sources s WHERE s.file_id = f.id) "
      "FROM files f WHERE f.path = ?1 OR (f.path >= ?2 AND f.path < ?3)");
  std::unordered_map<std::string, Known> known;
  for (const std::string& root : roots) {
    const Range range = rangeOf(root);
    query.bindBlob(1, range.root).bindBlob(2, range.from).bindBlob(3, range.to);
    while (query.step()) {
      known.emplace(std::string(query.blob(1)),
                    Known{query.integer(0), static_cast<std::uint64_t>(query.integer(2)),
                          query.integer(3), static_cast<std::uint64_t>(query.integer(4)),
                          query.integer(5) != 0, query.integer(6) != 0, false});
    }
    query.reset();
  }
  return known;
}

// The totals under the roots, and what could not be read, after the scan's changes.
void countUnder(const Database& db, const std::vector<std::string>& roots, ScanSummary& summary) {
  constexpr const char* kUnder = " (f.path = ?1 OR (f.path >= ?2 AND f.path < ?3))";
  Statement files = db.prepare(std::string("SELECT count(*) FROM sources s JOIN files f ON f.id = "
                                           "s.file_id WHERE s.problem IS NULL AND") +
                               kUnder);
  Statement images =
      db.prepare(std::string("SELECT count(*) FROM files f WHERE f.image AND") + kUnder);
  Statement voices =
      db.prepare(std::string("SELECT count(*) FROM voices v JOIN sources s ON s.id = v.source_id "
                             "JOIN files f ON f.id = s.file_id WHERE") +
                 kUnder);
  Statement problems = db.prepare(
      std::string("SELECT f.path, '', f.problem FROM files f WHERE f.problem IS NOT NULL AND") +
      kUnder +
      " UNION ALL SELECT f.path, s.in_image, s.problem FROM sources s JOIN files f ON f.id = "
      "s.file_id WHERE s.problem IS NOT NULL AND" +
      kUnder);
  for (const std::string& root : roots) {
    const Range range = rangeOf(root);
    const auto count = [&](Statement& s) {
      s.bindBlob(1, range.root).bindBlob(2, range.from).bindBlob(3, range.to);
      const auto n = static_cast<std::uint64_t>(s.step() ? s.integer(0) : 0);
      s.reset();
      return n;
    };
    summary.files += count(files);
    summary.images += count(images);
    summary.voices += count(voices);
    problems.bindBlob(1, range.root).bindBlob(2, range.from).bindBlob(3, range.to);
    while (problems.step()) {
      summary.unreadable.push_back({std::string(problems.blob(0)), std::string(problems.blob(1)),
                                    std::string(problems.text(2))});
    }
    problems.reset();
  }
}

}  // namespace

Expected<ScanSummary, CatalogueError> Catalogue::scan(const ScanRequest& request) {
  const auto roots = absoluteRoots(request.roots);
  if (!roots) return roots.error();
  try {
    // The write lock is taken first, so that two scans never interleave.
    sqlite::Transaction transaction(db_);
    scan::Walk walk;
    const std::set<scan::FileIdentity> own = ownFiles(path_);
    for (const std::string& root : *roots) scan::walkRoot(root, own, walk);

    std::unordered_map<std::string, Known> known = knownFiles(db_, *roots);
    std::vector<const scan::MetFile*> toRead;
    std::vector<scan::FileToRead> reads;
    std::vector<bool> statChanged;  // false for a file read again only because it failed before
    std::uint64_t bytes = 0;
    for (const scan::MetFile& met : walk.files) {
      const auto it = known.find(met.path);
      bool same = false;
      if (it != known.end()) {
        it->second.met = true;
        const Known& k = it->second;
        same = k.size == met.size && k.mtimeNs == met.mtimeNs && k.inode == met.inode;
        if (same && !k.retry) continue;
      }
      statChanged.push_back(!same);
      toRead.push_back(&met);
      reads.push_back({met.path, met.size});
      bytes += met.size;
    }

    ScanSummary summary;
    Recorder recorder(db_);
    // Files under a folder that could not be read may well be there still.
    const auto inUnreadableFolder = [&](const std::string& path) {
      return std::any_of(walk.unreadable.begin(), walk.unreadable.end(),
                         [&](const UnreadablePlace& folder) { return under(path, folder.file); });
    };
    // Files gone and files to be read again are forgotten first: the new rows then never
    // meet the old ones.
    std::vector<std::int64_t> forgotten;
    for (const auto& [path, k] : known) {
      if (k.met || inUnreadableFolder(path)) continue;
      forgotten.push_back(k.id);
      if (k.catalogued) ++summary.gone;
    }
    for (const scan::MetFile* met : toRead) {
      if (const auto it = known.find(met->path); it != known.end())
        forgotten.push_back(it->second.id);
    }
    recorder.forget(forgotten);

    // A scan that adds about as many voices as the catalogue holds (a voice file's bytes are
    // 288 a voice) makes the index of the voices by sound anew once they are in.
    const auto held = static_cast<std::uint64_t>(db_.number("SELECT count(*) FROM voices"));
    const bool manyVoices = bytes / 288 > held / 2;
    if (manyVoices) catalogue_schema::dropSoundIndex(db_);
    if (request.progress != nullptr) request.progress->planned(reads.size(), bytes);
    std::uint64_t done = 0;
    std::uint64_t bytesDone = 0;
    scan::readInOrder(reads, request.threads, [&](std::size_t i, scan::ReadFile&& file) {
      const scan::MetFile& met = *toRead[i];
      const auto it = known.find(met.path);
      const bool wasKnown = it != known.end();
      const bool counts = catalogued(file) || (wasKnown && it->second.catalogued);
      if (counts && statChanged[i]) ++(wasKnown ? summary.changed : summary.added);
      if (file.read) ++summary.filesRead;
      notePassedOver(met, file, summary);
      recorder.record(met, file);
      bytesDone += met.size;
      if (request.progress != nullptr) request.progress->advanced(++done, bytesDone);
    });

    // Before the end's look for the sounds no voice has any more, which reads the index.
    if (manyVoices) catalogue_schema::makeSoundIndex(db_);
    recorder.finish();
    countUnder(db_, *roots, summary);
    summary.unreadable.insert(summary.unreadable.end(), walk.unreadable.begin(),
                              walk.unreadable.end());
    std::sort(summary.unreadable.begin(), summary.unreadable.end(), inPathOrder);
    std::sort(summary.passedOver.begin(), summary.passedOver.end(), inPathOrder);
    transaction.commit();
    return summary;
  } catch (const sqlite::SqliteError& e) {
    return failure(e);
  }
}

}  // namespace zem
