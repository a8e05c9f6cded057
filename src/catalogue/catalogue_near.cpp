// The catalogue's near-copy queries, over the index that near_copies.h describes.

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>
#include <unordered_map>

#include "catalogue/catalogue.h"
#include "catalogue/sound_reader.h"
#include "catalogue/voice_tables.h"
#include "system/spill_file.h"

namespace zem {
namespace {

using near_copies::SoundBytes;
using sqlite::Statement;

// The distinct sounds of the voices looked at, in order: each is known by its place among them.
struct DistinctSounds {
  std::vector<std::uint64_t> hashes;

  std::optional<std::uint32_t> indexOf(std::uint64_t hash) const {
    const auto at = std::lower_bound(hashes.begin(), hashes.end(), hash);
    if (at == hashes.end() || *at != hash) return std::nullopt;
    return static_cast<std::uint32_t>(at - hashes.begin());
  }
};

// The parameter of a sound's hash in a query that has the conditions of filterOf before it.
constexpr int kSoundParameter = 7;
const std::string kOfSound = " AND v.sound_hash = ?" + std::to_string(kSoundParameter);

// The place of a voice from the place columns, after the columns a query puts first.
VoicePlace placeOfRow(const Statement& row, int first) {
  return {std::string(row.blob(first)), std::string(row.blob(first + 1)),
          static_cast<int>(row.integer(first + 2)), static_cast<int>(row.integer(first + 3))};
}

// A pair of sounds (their indexes) and the bytes they differ in.
struct SoundPair {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  int difference = 0;
};

using IndexPair = std::pair<std::uint32_t, std::uint32_t>;

// The hash of one part of a sound, 32 bits (enough to find candidates, which are all checked
// byte by byte), with the sound's index.
struct PartRecord {
  std::uint32_t hash = 0;
  std::uint32_t sound = 0;
};

// The part hashes of the sounds read, kept a part to a file (unnamed temporary files, 8 bytes a
// sound each) as the sounds come and read back one part at a time, so that only one part's are
// held at once. A full disk is an error (std::system_error), never fewer candidates.
class PartRecords {
 public:
  explicit PartRecords(int parts)
      : files_(static_cast<std::size_t>(parts)), waiting_(static_cast<std::size_t>(parts)) {}

  void add(int part, PartRecord record) {
    std::vector<PartRecord>& waiting = waiting_[static_cast<std::size_t>(part)];
    waiting.push_back(record);
    if (waiting.size() == kWaiting) writeOut(part);
  }

  std::vector<PartRecord> part(int p) {
    writeOut(p);
    SpillFile& file = files_[static_cast<std::size_t>(p)];
    file.rewind();
    std::vector<PartRecord> records(file.size() / sizeof(PartRecord));
    file.read(std::as_writable_bytes(std::span(records)));
    return records;
  }

 private:
  // Records are written a block at a time, not one by one.
  static constexpr std::size_t kWaiting = 4096;

  void writeOut(int part) {
    std::vector<PartRecord>& waiting = waiting_[static_cast<std::size_t>(part)];
    files_[static_cast<std::size_t>(part)].write(std::as_bytes(std::span(waiting)));
    waiting.clear();
  }

  std::vector<SpillFile> files_;
  std::vector<std::vector<PartRecord>> waiting_;
};

// The pairs of sounds that share a whole part of a split into maxDifference + 1 parts: every
// pair within the limit is among them, since its differing bytes leave one part untouched.
// Each pair once, as (lower index, higher), in order.
std::vector<IndexPair> pairsSharingAPart(PartRecords& records, int parts) {
  std::vector<IndexPair> candidates;
  for (int p = 0; p < parts; ++p) {
    std::vector<IndexPair> found;
    {
      std::vector<PartRecord> part = records.part(p);
      std::sort(part.begin(), part.end(), [](const PartRecord& x, const PartRecord& y) {
        return std::tie(x.hash, x.sound) < std::tie(y.hash, y.sound);
      });
      for (std::size_t first = 0; first < part.size();) {
        std::size_t end = first + 1;
        while (end < part.size() && part[end].hash == part[first].hash) ++end;
        for (std::size_t x = first; x < end; ++x) {
          for (std::size_t y = x + 1; y < end; ++y)
            found.emplace_back(part[x].sound, part[y].sound);
        }
        first = end;
      }
    }
    // A pair that shares several parts is found in each of them.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<IndexPair> merged;
    merged.reserve(candidates.size() + found.size());
    std::set_union(candidates.begin(), candidates.end(), found.begin(), found.end(),
                   std::back_inserter(merged));
    candidates = std::move(merged);
  }
  return candidates;
}

// Which sound leads the group each sound is in, and each one's difference from its leader,
// by the grouping rule: in the order of their first ids, a sound joins the earliest group
// whose leader is within the limit, or leads a group of its own. Only the sounds of the pairs
// within the limit take part (any other leads a group of one): they are numbered here by their
// place in firstIds, which holds the first id of each.
void groupSounds(const std::vector<std::int64_t>& firstIds, const std::vector<SoundPair>& within,
                 std::vector<std::uint32_t>& leaderOf, std::vector<int>& differenceOf) {
  // Each pair both ways, by its first sound: the near sounds of each sound.
  struct Near {
    std::uint32_t sound;
    std::uint32_t other;
    int difference;
  };
  std::vector<Near> near;
  near.reserve(2 * within.size());
  for (const SoundPair& pair : within) {
    near.push_back({pair.a, pair.b, pair.difference});
    near.push_back({pair.b, pair.a, pair.difference});
  }
  std::sort(near.begin(), near.end(),
            [](const Near& x, const Near& y) { return x.sound < y.sound; });
  std::vector<std::pair<std::size_t, std::size_t>> order;  // where each sound's near ones lie
  for (std::size_t first = 0; first < near.size();) {
    std::size_t end = first + 1;
    while (end < near.size() && near[end].sound == near[first].sound) ++end;
    order.emplace_back(first, end);
    first = end;
  }
  std::sort(order.begin(), order.end(), [&](const auto& x, const auto& y) {
    return firstIds[near[x.first].sound] < firstIds[near[y.first].sound];
  });
  leaderOf.resize(firstIds.size());
  for (std::uint32_t i = 0; i < firstIds.size(); ++i) leaderOf[i] = i;
  differenceOf.assign(firstIds.size(), 0);
  std::vector<bool> decided(firstIds.size(), false);
  for (const auto& [first, end] : order) {
    const std::uint32_t s = near[first].sound;
    const Near* best = nullptr;
    for (std::size_t k = first; k < end; ++k) {
      const std::uint32_t t = near[k].other;
      if (!decided[t] || leaderOf[t] != t) continue;
      if (best == nullptr || firstIds[t] < firstIds[best->other]) best = &near[k];
    }
    if (best != nullptr) {
      leaderOf[s] = best->other;
      differenceOf[s] = best->difference;
    }
    decided[s] = true;
  }
}

// The distinct sounds of the voices under the conditions (after WHERE, over v, s and f).
DistinctSounds distinctSounds(const sqlite::Database& db, const std::string& where,
                              const std::function<void(Statement&)>& bind) {
  DistinctSounds sounds;
  // The list is made at its size at once: grown as it fills, it would hold up to twice its
  // room, and three halves of it while it moves.
  if (where == kEveryVoice) {
    sounds.hashes.reserve(
        static_cast<std::size_t>(db.number("SELECT sum(voice_count) FROM sources")));
  }
  Statement rows = db.prepare("SELECT v.sound_hash" + std::string(kVoiceTables) + where);
  bind(rows);
  while (rows.step()) sounds.hashes.push_back(std::bit_cast<std::uint64_t>(rows.integer(0)));
  std::sort(sounds.hashes.begin(), sounds.hashes.end());
  sounds.hashes.erase(std::unique(sounds.hashes.begin(), sounds.hashes.end()), sounds.hashes.end());
  return sounds;
}

// Reads each of the sounds once from the files of the voices under the conditions, a file
// at a time (a source's voices come one after another), and hands it on with its index. Gives
// the number of sounds that no file holds any more.
std::uint64_t readEverySound(const sqlite::Database& db, const std::string& where,
                             const std::function<void(Statement&)>& bind,
                             const DistinctSounds& sounds,
                             const std::function<void(std::uint32_t, const VoiceRecord&)>& take) {
  Statement rows = db.prepare("SELECT v.sound_hash, " + std::string(kPlaceColumns) +
                              std::string(kVoiceTables) + where);
  bind(rows);
  std::vector<bool> read(sounds.hashes.size(), false);
  std::uint64_t unread = sounds.hashes.size();
  SoundReader reader;
  while (rows.step() && unread > 0) {
    const auto hash = std::bit_cast<std::uint64_t>(rows.integer(0));
    const auto index = sounds.indexOf(hash);
    if (!index || read[*index]) continue;
    const auto record = reader.read(placeOfRow(rows, 1), hash);
    if (!record) continue;
    read[*index] = true;
    --unread;
    take(*index, *record);
  }
  return unread;
}

// Reads each of the sounds from the file of its first voice, the files in order (an image once
// for the sounds in it), or should that file have changed, from another of its voices, and
// hands it on. Gives the number of sounds that voices have but no file holds any more.
std::uint64_t readSoundsOf(const sqlite::Database& db, const std::vector<std::uint64_t>& hashes,
                           const std::function<void(std::uint64_t, const VoiceRecord&)>& take) {
  Statement places = db.prepare("SELECT " + std::string(kPlaceColumns) + std::string(kVoiceTables) +
                                "WHERE v.sound_hash = ?1");
  std::vector<std::pair<VoicePlace, std::uint64_t>> firsts;
  for (const std::uint64_t hash : hashes) {
    places.bind(1, std::bit_cast<std::int64_t>(hash));
    // A sound that no voice has any more is none to read.
    if (places.step()) firsts.emplace_back(placeOfRow(places, 0), hash);
    places.reset();
  }
  std::sort(firsts.begin(), firsts.end(), [](const auto& x, const auto& y) {
    return std::tie(x.first.file, x.first.inImage) < std::tie(y.first.file, y.first.inImage);
  });
  std::uint64_t unread = 0;
  SoundReader reader;
  for (const auto& [first, hash] : firsts) {
    std::optional<VoiceRecord> record = reader.read(first, hash);
    places.bind(1, std::bit_cast<std::int64_t>(hash));
    while (!record && places.step()) record = reader.read(placeOfRow(places, 0), hash);
    places.reset();
    if (record) {
      take(hash, *record);
    } else {
      ++unread;
    }
  }
  return unread;
}

}  // namespace

Expected<SimilarVoices, CatalogueError> Catalogue::similar(const SoundBytes& sound,
                                                           int maxDifference,
                                                           const NearVoiceTaker& take,
                                                           std::uint64_t most) const {
  try {
    const sqlite::ReadTransaction reading(db_);
    const VoiceRecord asked = near_copies::recordOf(sound);
    SimilarVoices found;
    // The sounds within the limit and their differences.
    std::vector<std::pair<std::uint64_t, int>> within;
    if (maxDifference < near_copies::kBands) {
      // A sound within the limit shares at least kBands - maxDifference bands with this one.
      const std::vector<std::uint64_t> candidates = near_copies::soundsSharingBands(
          db_, near_copies::bandsOf(sound.data()), near_copies::kBands - maxDifference);
      found.soundsUnread =
          readSoundsOf(db_, candidates, [&](std::uint64_t hash, const VoiceRecord& record) {
            const int difference = soundDifference(asked, record);
            if (difference <= maxDifference) within.emplace_back(hash, difference);
          });
    } else {
      const std::function<void(Statement&)> everyVoice = [](Statement&) {};
      const DistinctSounds every = distinctSounds(db_, std::string(kEveryVoice), everyVoice);
      found.soundsUnread = readEverySound(db_, std::string(kEveryVoice), everyVoice, every,
                                          [&](std::uint32_t index, const VoiceRecord& record) {
                                            const int difference = soundDifference(asked, record);
                                            if (difference <= maxDifference)
                                              within.emplace_back(every.hashes[index], difference);
                                          });
    }
    // The ids of the voices of those sounds with their differences, nearest first, then by id;
    // then the voices of the first so many.
    std::vector<std::pair<int, std::int64_t>> ids;
    Statement idsOf =
        db_.prepare("SELECT v.id" + std::string(kVoiceTables) + "WHERE v.sound_hash = ?1");
    for (const auto& [hash, difference] : within) {
      idsOf.bind(1, std::bit_cast<std::int64_t>(hash));
      while (idsOf.step()) ids.emplace_back(difference, idsOf.integer(0));
      idsOf.reset();
    }
    std::sort(ids.begin(), ids.end());
    found.voicesWithin = ids.size();
    if (most > 0 && ids.size() > most) ids.resize(most);
    Statement byId = db_.prepare(voiceQuery("WHERE v.id = ?1"));
    for (const auto& [difference, id] : ids) {
      byId.bind(1, id);
      for (const CatalogueVoice& voice : voicesFrom(byId)) take({voice, difference});
    }
    return found;
  } catch (const sqlite::SqliteError& e) {
    return failure(e);
  }
}

Expected<SimilarVoices, CatalogueError> Catalogue::similar(const SoundBytes& sound,
                                                           int maxDifference) const {
  std::vector<NearVoice> voices;
  auto found = similar(
      sound, maxDifference, [&voices](const NearVoice& voice) { voices.push_back(voice); }, 0);
  if (found) found->voices = std::move(voices);
  return found;
}

Expected<NearCopies, CatalogueError> Catalogue::nearCopies(int maxDifference,
                                                           const FindQuery& narrowing,
                                                           const NearGroupTaker& take) const {
  NearCopies found;
  try {
    const sqlite::ReadTransaction reading(db_);
    const VoiceFilter filter = filterOf(narrowing, false);
    const DistinctSounds sounds = distinctSounds(db_, filter.where, filter.bind);

    // The hashes of the parts of every sound that its files still hold, read from them once.
    const int parts = maxDifference + 1;
    std::vector<IndexPair> candidates;
    {
      PartRecords records(parts);
      found.soundsUnread = readEverySound(
          db_, filter.where, filter.bind, sounds,
          [&](std::uint32_t index, const VoiceRecord& record) {
            const std::uint8_t* sound = record.data() + kSoundStart;
            for (int p = 0; p < parts; ++p) {
              const int start = near_copies::partStart(p, parts);
              const auto length =
                  static_cast<std::size_t>(near_copies::partStart(p + 1, parts) - start);
              records.add(p,
                          {static_cast<std::uint32_t>(XXH3_64bits(sound + start, length)), index});
            }
          });
      candidates = pairsSharingAPart(records, parts);
    }

    // The candidates checked byte by byte, each sound read again.
    std::vector<std::uint64_t> wanted;
    for (const auto& [a, b] : candidates) {
      wanted.push_back(sounds.hashes[a]);
      wanted.push_back(sounds.hashes[b]);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::unordered_map<std::uint32_t, VoiceRecord> records;
    readSoundsOf(db_, wanted, [&](std::uint64_t hash, const VoiceRecord& record) {
      records.emplace(*sounds.indexOf(hash), record);
    });
    wanted = {};
    std::vector<SoundPair> within;
    for (const auto& [a, b] : candidates) {
      const auto x = records.find(a);
      const auto y = records.find(b);
      // A file changed between the two readings: the pair is left as not compared.
      if (x == records.end() || y == records.end()) continue;
      const int difference = soundDifference(x->second, y->second);
      if (difference <= maxDifference) within.push_back({a, b, difference});
    }
    found.pairsChecked = candidates.size();
    found.pairsWithin = within.size();
    records = {};
    candidates = {};

    // The sounds of the pairs within the limit, numbered anew by their place among them, and
    // the first id of each, through the index of the voices by sound.
    std::vector<std::uint32_t> paired;
    for (const SoundPair& pair : within) {
      paired.push_back(pair.a);
      paired.push_back(pair.b);
    }
    std::sort(paired.begin(), paired.end());
    paired.erase(std::unique(paired.begin(), paired.end()), paired.end());
    const auto placeOf = [&paired](std::uint32_t sound) {
      return static_cast<std::uint32_t>(std::lower_bound(paired.begin(), paired.end(), sound) -
                                        paired.begin());
    };
    for (SoundPair& pair : within) pair = {placeOf(pair.a), placeOf(pair.b), pair.difference};
    std::vector<std::int64_t> firstIds;
    firstIds.reserve(paired.size());
    Statement firstId =
        db_.prepare("SELECT min(v.id)" + std::string(kVoiceTables) + filter.where + kOfSound);
    for (const std::uint32_t sound : paired) {
      filter.bind(firstId);
      firstId.bind(kSoundParameter, std::bit_cast<std::int64_t>(sounds.hashes[sound]));
      firstIds.push_back(firstId.step() ? firstId.integer(0) : 0);
      firstId.reset();
    }

    std::vector<std::uint32_t> leaderOf;
    std::vector<int> differenceOf;
    groupSounds(firstIds, within, leaderOf, differenceOf);
    within = {};
    // The groups in their leaders' order, each one's sounds together: (the leader's first id,
    // the sound) for each sound of a group, the leader's own included.
    std::vector<std::pair<std::int64_t, std::uint32_t>> grouped;
    std::vector<bool> leads(paired.size(), false);
    for (std::uint32_t s = 0; s < paired.size(); ++s) {
      if (leaderOf[s] == s) continue;
      grouped.emplace_back(firstIds[leaderOf[s]], s);
      leads[leaderOf[s]] = true;
    }
    for (std::uint32_t s = 0; s < paired.size(); ++s) {
      if (leads[s]) grouped.emplace_back(firstIds[s], s);
    }
    std::sort(grouped.begin(), grouped.end());
    // Every voice of the group's sounds, in id order.
    Statement ofSound = db_.prepare(voiceQuery(filter.where + kOfSound));
    std::vector<NearVoice> group;
    for (std::size_t first = 0; first < grouped.size();) {
      std::size_t end = first + 1;
      while (end < grouped.size() && grouped[end].first == grouped[first].first) ++end;
      group.clear();
      for (std::size_t k = first; k < end; ++k) {
        const std::uint32_t s = grouped[k].second;
        filter.bind(ofSound);
        ofSound.bind(kSoundParameter, std::bit_cast<std::int64_t>(sounds.hashes[paired[s]]));
        for (CatalogueVoice& voice : voicesFrom(ofSound))
          group.push_back({std::move(voice), differenceOf[s]});
      }
      std::sort(group.begin(), group.end(),
                [](const NearVoice& x, const NearVoice& y) { return x.voice.id < y.voice.id; });
      take(group);
      first = end;
    }
  } catch (const sqlite::SqliteError& e) {
    return failure(e);
  } catch (const std::system_error& e) {
    return CatalogueError{e.what()};
  }
  return found;
}

Expected<NearCopies, CatalogueError> Catalogue::nearCopies(int maxDifference,
                                                           const FindQuery& narrowing) const {
  std::vector<std::vector<NearVoice>> groups;
  auto found = nearCopies(maxDifference, narrowing, [&groups](const std::vector<NearVoice>& group) {
    groups.push_back(group);
  });
  if (found) found->groups = std::move(groups);
  return found;
}

}  // namespace zem
