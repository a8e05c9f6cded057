#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue_types.h"
#include "catalogue/near_copies.h"
#include "catalogue/sqlite_db.h"
#include "text/expected.h"

namespace zem {

/// Told how a scan goes, on the thread that called scan.
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  /// The walk is done: this many files of this many bytes are to be read.
  virtual void planned(std::uint64_t files, std::uint64_t bytes) = 0;
  /// So many of them have been read and recorded.
  virtual void advanced(std::uint64_t files, std::uint64_t bytes) = 0;
};

/// What to scan: folders or files, as typed; each is made absolute, and its path is the
/// prefix of every file the scan meets under it.
struct ScanRequest {
  std::vector<std::string> roots;
  ScanProgress* progress = nullptr;
  unsigned threads = 0;  ///< worker threads reading and hashing; 0 for as many as suit
};

/// A file or folder the scan could not read, and why.
struct UnreadablePlace {
  std::string file;     ///< path bytes
  std::string inImage;  ///< the path inside an image, when the trouble is there
  std::string reason;
  bool operator==(const UnreadablePlace&) const = default;
};

/// What a scan found under its roots. The totals count the catalogue after the scan, the rest
/// what this scan did. Files are voice, song and all files, plain or inside disk images; new,
/// changed and gone count files on disk (plain files and images) that hold voices, are images
/// or are unreadable.
struct ScanSummary {
  std::uint64_t files = 0;
  std::uint64_t images = 0;
  std::uint64_t voices = 0;
  std::uint64_t added = 0;
  std::uint64_t changed = 0;
  std::uint64_t gone = 0;
  std::vector<UnreadablePlace> unreadable;  ///< in path order
  /// The files this scan read that hold no voices and are no disk image, with the reason (a
  /// name like a voice, song or all file's is told apart), in path order.
  std::vector<UnreadablePlace> passedOver;
  std::uint64_t filesRead = 0;  ///< files opened and read, of whatever kind
};

/// Which voices count as the same.
enum class Sameness {
  Voice,  ///< all 256 bytes equal
  Sound,  ///< bytes 12 to 256 equal: the same sound under any name and category
};

/// A voice and how many of its sound bytes differ from another sound's.
struct NearVoice {
  CatalogueVoice voice;
  int difference = 0;
  bool operator==(const NearVoice&) const = default;
};

/// The voices near a sound, as the catalogue's files hold them now.
struct SimilarVoices {
  std::vector<NearVoice> voices;   ///< nearest first, then by id
  std::uint64_t voicesWithin = 0;  ///< every voice within the limit, those not fetched too
  std::uint64_t soundsUnread = 0;  ///< candidate sounds that no file holds now (changed, gone)
};

/// The groups of near-copies in the catalogue, and what finding them took.
struct NearCopies {
  /// Each group's voices in id order, the leader's first, each with its difference from the
  /// leader; the groups in the order of their leaders' ids.
  std::vector<std::vector<NearVoice>> groups;
  std::uint64_t pairsChecked = 0;  ///< pairs of distinct sounds compared byte by byte
  std::uint64_t pairsWithin = 0;   ///< of them, the pairs within the limit
  std::uint64_t soundsUnread = 0;  ///< sounds that no file holds now (changed, gone): not compared
};

/// The catalogue of every voice in a collection: an SQLite database that a scan fills and
/// find and duplicate queries read. It is a cache of what the files hold: deleting it loses
/// nothing that a scan does not make again. Movable, not copyable.
class Catalogue {
 public:
  enum class Access {
    ReadOnly,   ///< fails cleanly on a missing file and on one of another version
    ReadWrite,  ///< makes the file when missing, in a folder that must exist; rebuilds another
                ///< version
    Marks,      ///< writes marks; fails as ReadOnly does on a missing file and another version
  };
  static Expected<Catalogue, CatalogueError> open(const std::filesystem::path& db, Access access);

  /// Takes the voices a query yields, one at a time: no query holds them all at once.
  using VoiceTaker = std::function<void(const CatalogueVoice&)>;
  /// Takes each voice of a group of equal ones with the group's number, counted from 1.
  using GroupTaker = std::function<void(std::uint64_t group, const CatalogueVoice&)>;

  /// Hands on the voices whose name contains the text without regard to case, in file, set,
  /// position order; gives how many there were. With `most`, hands on only the first so many,
  /// held no more than those at once, and still gives how many there are in all.
  Expected<std::uint64_t, CatalogueError> find(const FindQuery& query, const VoiceTaker& take,
                                               std::uint64_t most = 0) const;
  /// The orders a find may give its voices in, besides place order; voices that tie stay in
  /// place order. SQLite sorts them, spilling to temporary files, so that no order holds the
  /// voices in memory.
  enum class VoiceOrder {
    Place,            ///< file, set, position
    Name,             ///< the name's text, byte by byte
    NameAnyCase,      ///< the name's text with a to z as A to Z, byte by byte
    Category,         ///< the category alone
    CategoryAndName,  ///< the category, then the name's text
    Rating,           ///< the sound's rating, highest first, unrated sounds last; then the name
    Id,
  };
  /// Hands on the voices a find gives, in the order asked; gives how many there were.
  Expected<std::uint64_t, CatalogueError> find(const FindQuery& query, VoiceOrder order,
                                               const VoiceTaker& take) const;
  Expected<std::optional<CatalogueVoice>, CatalogueError> voiceById(std::int64_t id) const;
  /// True when a scan recorded the file at an absolute path, or any file under that folder.
  Expected<bool, CatalogueError> holds(const std::string& path) const;

  /// Walks the roots and records every voice, committing in batches, each file whole in one,
  /// so that a stopped scan keeps the batches it committed: files whose size, modification
  /// time and inode are unchanged are not read again, changed files are read and their voices
  /// replaced (unless they are the same voices, which keep their rows), files under the roots
  /// that are gone are forgotten. Never writes into the
  /// scanned folders, and passes over the catalogue's own files.
  Expected<ScanSummary, CatalogueError> scan(const ScanRequest& request);

  /// Hands on the voices of the groups of two or more that are the same, group by group:
  /// the groups ordered by their first voice's place, each group's voices in place order.
  /// Gives the number of groups.
  Expected<std::uint64_t, CatalogueError> duplicates(Sameness sameness,
                                                     const GroupTaker& take) const;

  /// The voices whose sound differs from this one in at most maxDifference bytes (1 to 32),
  /// nearest first, then by id. The sounds are compared as their files hold them now: a sound
  /// that no file holds any more (each file of it changed or gone since the scan) is counted,
  /// not compared.
  Expected<SimilarVoices, CatalogueError> similar(const near_copies::SoundBytes& sound,
                                                  int maxDifference) const;
  /// The same, the voices handed on one at a time in that order, only the first `most` of them
  /// (all for 0) fetched; the answer's voices stay empty. Holds 16 bytes a voice within the
  /// limit, not the voices.
  using NearVoiceTaker = std::function<void(const NearVoice&)>;
  Expected<SimilarVoices, CatalogueError> similar(const near_copies::SoundBytes& sound,
                                                  int maxDifference, const NearVoiceTaker& take,
                                                  std::uint64_t most) const;

  /// The groups of near-copies within maxDifference bytes (1 to 32) among the voices of the
  /// narrowing's category and folder (its text plays no part). Voices of equal sound count as
  /// one; then, in id order, a voice joins the first earlier group whose leader is within the
  /// limit, or starts a group of its own. Only groups of more than one sound are given. The
  /// sounds are read from their files, and counted as similar does.
  /// Hands on each group as it is made, one held at a time: the answer's groups stay empty. A
  /// temporary file that cannot be written (a full disk) fails the search.
  using NearGroupTaker = std::function<void(const std::vector<NearVoice>& group)>;
  Expected<NearCopies, CatalogueError> nearCopies(int maxDifference, const FindQuery& narrowing,
                                                  const NearGroupTaker& take) const;
  /// The same, with every group in the answer.
  Expected<NearCopies, CatalogueError> nearCopies(int maxDifference,
                                                  const FindQuery& narrowing) const;

  const std::filesystem::path& path() const { return path_; }

  // Marks (catalogue_marks.cpp): a scan never deletes them, a rebuild keeps them.
  /// Changes the marks of the voices' sounds, in one transaction.
  Expected<bool, CatalogueError> mark(std::span<const MarkedVoice> voices,
                                      const MarkChange& change);
  /// The marks of each sound, in the order asked; a sound without marks has the default ones.
  Expected<std::vector<SoundMarks>, CatalogueError> marksOf(
      std::span<const std::uint64_t> soundHashes) const;
  /// Hands on every marked sound, or those that no voice of the catalogue has (orphans), by
  /// name, a few thousand held at a time; gives how many there were.
  using MarkedSoundTaker = std::function<void(const MarkedSound&)>;
  Expected<std::uint64_t, CatalogueError> allMarks(bool orphansOnly,
                                                   const MarkedSoundTaker& take) const;
  /// Removes the marks of the orphans; gives how many sounds lost their marks.
  Expected<std::uint64_t, CatalogueError> forgetOrphans();
  /// Every tag in use, in order, with its counts.
  Expected<std::vector<TagCount>, CatalogueError> tagCounts() const;
  /// Hands on marks read from an export, one at a time.
  using MarksFeed = std::function<void(const std::function<void(const SoundMarks&)>& take)>;
  /// Merges the marks the feed hands on, in one transaction.
  Expected<ImportSummary, CatalogueError> importMarks(const MarksFeed& imported);

  /// The version of the schema this program makes; another is rebuilt by a scan.
  static constexpr int kSchemaVersion = 6;

 private:
  Catalogue(std::filesystem::path path, sqlite::Database db);
  CatalogueError failure(const sqlite::SqliteError& error) const;
  void storeMarks(const SoundMarks& marks);
  // The conditions of a find's category and folder (and of its text, when asked), after WHERE.
  struct VoiceFilter {
    std::string where;
    std::function<void(sqlite::Statement&)> bind;
  };
  static VoiceFilter filterOf(const FindQuery& query, bool byText);
  // The query of every voice column with its conditions, and the voices of its rows (the
  // statement is reset after them, for the next use).
  static std::string voiceQuery(std::string_view where);
  static std::vector<CatalogueVoice> voicesFrom(sqlite::Statement& statement);
  std::uint64_t eachVoice(const std::string& where,
                          const std::function<void(sqlite::Statement&)>& bind,
                          const std::string& order, const VoiceTaker& take) const;

  std::filesystem::path path_;
  sqlite::Database db_;
};

}  // namespace zem
