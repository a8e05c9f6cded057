// The catalogue's near-copy queries, over the index that near_copies.h describes.

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <unordered_map>

#include "catalogue/catalogue.h"
#include "catalogue/sound_reader.h"
#include "catalogue/voice_tables.h"

namespace zem {
namespace {

using near_copies::SoundBytes;
using sqlite::Statement;

// A distinct sound among the voices looked at: its hash, the lowest id of its voices, and
// where its voices begin in the list of voices sorted by sound.
struct Sound {
  std::uint64_t hash = 0;
  std::int64_t firstId = 0;
  std::size_t firstVoice = 0;
};

// The voices looked at by sound and id, and each distinct sound once.
struct SoundsAmong {
  std::vector<std::pair<std::uint64_t, std::int64_t>> voices;
  std::vector<Sound> sounds;

  std::optional<std::uint32_t> indexOf(std::uint64_t hash) const {
    const auto at = std::lower_bound(sounds.begin(), sounds.end(), hash,
                                     [](const Sound& s, std::uint64_t h) { return s.hash < h; });
    if (at == sounds.end() || at->hash != hash) return std::nullopt;
    return static_cast<std::uint32_t>(at - sounds.begin());
  }
};

// What tells where a voice lives, after the columns a query puts first.
constexpr const char* kPlaceColumns = "f.path, s.in_image, v.set_number, v.position";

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

// The pairs of sounds that share a whole part of a split into maxDifference + 1 parts: every
// pair within the limit is among them, since its differing bytes leave one part untouched.
// Each pair is given once, for the first part it shares.
std::vector<std::pair<std::uint32_t, std::uint32_t>> pairsSharingAPart(
    const std::vector<std::uint32_t>& partHashes, std::size_t sounds, int parts) {
  const auto part = [&](std::size_t sound, int p) {
    return partHashes[sound * static_cast<std::size_t>(parts) + static_cast<std::size_t>(p)];
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> byHash(sounds);
  for (int p = 0; p < parts; ++p) {
    for (std::size_t i = 0; i < sounds; ++i)
      byHash[i] = {part(i, p), static_cast<std::uint32_t>(i)};
    std::sort(byHash.begin(), byHash.end());
    for (std::size_t first = 0; first < sounds;) {
      std::size_t end = first + 1;
      while (end < sounds && byHash[end].first == byHash[first].first) ++end;
      for (std::size_t x = first; x < end; ++x) {
        for (std::size_t y = x + 1; y < end; ++y) {
          const std::uint32_t a = byHash[x].second;
          const std::uint32_t b = byHash[y].second;
          bool sharedBefore = false;
          for (int q = 0; q < p && !sharedBefore; ++q) sharedBefore = part(a, q) == part(b, q);
          if (!sharedBefore) candidates.emplace_back(std::min(a, b), std::max(a, b));
        }
      }
      first = end;
    }
  }
  return candidates;
}

// Which sound leads the group each sound is in, and each one's difference from its leader,
// by the grouping rule: in the order of their first ids, a sound joins the earliest group
// whose leader is within the limit, or leads a group of its own.
void groupSounds(const std::vector<Sound>& sounds, const std::vector<SoundPair>& within,
                 std::vector<std::uint32_t>& leaderOf, std::vector<int>& differenceOf) {
  // Each pair both ways, by its first sound: the near sounds of each sound that has any, held
  // only for those (a list for every sound would take more than the pairs of a million).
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
    return sounds[near[x.first].sound].firstId < sounds[near[y.first].sound].firstId;
  });
  leaderOf.resize(sounds.size());
  for (std::uint32_t i = 0; i < sounds.size(); ++i) leaderOf[i] = i;
  differenceOf.assign(sounds.size(), 0);
  std::vector<bool> decided(sounds.size(), false);
  for (const auto& [first, end] : order) {
    const std::uint32_t s = near[first].sound;
    const Near* best = nullptr;
    for (std::size_t k = first; k < end; ++k) {
      const std::uint32_t t = near[k].other;
      if (!decided[t] || leaderOf[t] != t) continue;
      if (best == nullptr || sounds[t].firstId < sounds[best->other].firstId) best = &near[k];
    }
    if (best != nullptr) {
      leaderOf[s] = best->other;
      differenceOf[s] = best->difference;
    }
    decided[s] = true;
  }
}

// The voices under the conditions (after WHERE, over v, s and f), by sound and id, and each
// distinct sound once.
SoundsAmong soundsAmong(const sqlite::Database& db, const std::string& where,
                        const std::function<void(Statement&)>& bind) {
  SoundsAmong among;
  // The lists are made at their size at once: grown as they fill, each would hold up to twice
  // its room, and three halves of it while it moves.
  if (where == kEveryVoice) {
    among.voices.reserve(
        static_cast<std::size_t>(db.number("SELECT sum(voice_count) FROM sources")));
  }
  Statement rows = db.prepare("SELECT v.sound_hash, v.id" + std::string(kVoiceTables) + where);
  bind(rows);
  while (rows.step()) {
    among.voices.emplace_back(std::bit_cast<std::uint64_t>(rows.integer(0)), rows.integer(1));
  }
  std::sort(among.voices.begin(), among.voices.end());
  const auto startsSound = [&among](std::size_t i) {
    return i == 0 || among.voices[i].first != among.voices[i - 1].first;
  };
  std::size_t sounds = 0;
  for (std::size_t i = 0; i < among.voices.size(); ++i) sounds += startsSound(i) ? 1 : 0;
  among.sounds.reserve(sounds);
  for (std::size_t i = 0; i < among.voices.size(); ++i) {
    if (startsSound(i)) among.sounds.push_back({among.voices[i].first, among.voices[i].second, i});
  }
  return among;
}

// Reads each sound of `among` once from the files of the voices under the conditions, a file
// at a time (a source's voices come one after another), and hands it on with its index. Gives
// the number of sounds that no file holds any more.
std::uint64_t readEverySound(const sqlite::Database& db, const std::string& where,
                             const std::function<void(Statement&)>& bind, const SoundsAmong& among,
                             const std::function<void(std::uint32_t, const VoiceRecord&)>& take) {
  Statement rows = db.prepare("SELECT v.sound_hash, " + std::string(kPlaceColumns) +
                              std::string(kVoiceTables) + where);
  bind(rows);
  std::vector<bool> read(among.sounds.size(), false);
  std::uint64_t unread = among.sounds.size();
  SoundReader reader;
  while (rows.step() && unread > 0) {
    const auto hash = std::bit_cast<std::uint64_t>(rows.integer(0));
    const auto index = among.indexOf(hash);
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
                                                           int maxDifference) const {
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
      const SoundsAmong every = soundsAmong(db_, std::string(kEveryVoice), [](Statement&) {});
      found.soundsUnread = readEverySound(
          db_, std::string(kEveryVoice), [](Statement&) {}, every,
          [&](std::uint32_t index, const VoiceRecord& record) {
            const int difference = soundDifference(asked, record);
            if (difference <= maxDifference) {
              within.emplace_back(every.sounds[index].hash, difference);
            }
          });
    }
    Statement voices = db_.prepare(voiceQuery("WHERE v.sound_hash = ?1"));
    for (const auto& [hash, difference] : within) {
      voices.bind(1, std::bit_cast<std::int64_t>(hash));
      for (CatalogueVoice& voice : voicesFrom(voices))
        found.voices.push_back({std::move(voice), difference});
    }
    std::sort(found.voices.begin(), found.voices.end(), [](const NearVoice& x, const NearVoice& y) {
      return std::tie(x.difference, x.voice.id) < std::tie(y.difference, y.voice.id);
    });
    return found;
  } catch (const sqlite::SqliteError& e) {
    return failure(e);
  }
}

Expected<NearCopies, CatalogueError> Catalogue::nearCopies(int maxDifference,
                                                           const FindQuery& narrowing) const {
  NearCopies found;
  try {
    const sqlite::ReadTransaction reading(db_);
    const VoiceFilter filter = filterOf(narrowing, false);
    const SoundsAmong among = soundsAmong(db_, filter.where, filter.bind);
    const std::vector<Sound>& sounds = among.sounds;

    // The hashes of the parts of every sound that its files still hold, read from them once;
    // 32 bits are enough to find candidates, which are all checked byte by byte. `compared`
    // holds the sounds read, in the order of partHashes.
    const int parts = maxDifference + 1;
    std::vector<std::uint32_t> compared;
    std::vector<std::uint32_t> partHashes;
    compared.reserve(sounds.size());
    partHashes.reserve(sounds.size() * static_cast<std::size_t>(parts));
    found.soundsUnread = readEverySound(
        db_, filter.where, filter.bind, among, [&](std::uint32_t index, const VoiceRecord& record) {
          compared.push_back(index);
          const std::uint8_t* sound = record.data() + kSoundStart;
          for (int p = 0; p < parts; ++p) {
            const int start = near_copies::partStart(p, parts);
            const auto length =
                static_cast<std::size_t>(near_copies::partStart(p + 1, parts) - start);
            partHashes.push_back(static_cast<std::uint32_t>(XXH3_64bits(sound + start, length)));
          }
        });
    auto candidates = pairsSharingAPart(partHashes, compared.size(), parts);
    partHashes = {};
    for (auto& [a, b] : candidates) {
      a = compared[a];
      b = compared[b];
    }
    compared = {};

    // The candidates checked byte by byte, each sound read again.
    std::vector<std::uint64_t> wanted;
    for (const auto& [a, b] : candidates) {
      wanted.push_back(sounds[a].hash);
      wanted.push_back(sounds[b].hash);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::unordered_map<std::uint32_t, VoiceRecord> records;
    readSoundsOf(db_, wanted, [&](std::uint64_t hash, const VoiceRecord& record) {
      records.emplace(*among.indexOf(hash), record);
    });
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

    std::vector<std::uint32_t> leaderOf;
    std::vector<int> differenceOf;
    groupSounds(sounds, within, leaderOf, differenceOf);
    // The groups in their leaders' order, each with its sounds, the leader's first.
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> groupSoundsOf;
    std::vector<std::uint32_t> leaders;
    for (std::uint32_t s = 0; s < sounds.size(); ++s) {
      if (leaderOf[s] == s) continue;
      auto& group = groupSoundsOf[leaderOf[s]];
      if (group.empty()) {
        leaders.push_back(leaderOf[s]);
        group.push_back(leaderOf[s]);
      }
      group.push_back(s);
    }
    std::sort(leaders.begin(), leaders.end(), [&sounds](std::uint32_t x, std::uint32_t y) {
      return sounds[x].firstId < sounds[y].firstId;
    });
    const auto& voices = among.voices;
    Statement byId = db_.prepare(voiceQuery("WHERE v.id = ?1"));
    for (const std::uint32_t leader : leaders) {
      // Every voice of the group's sounds, in id order.
      std::vector<std::pair<std::int64_t, int>> ids;
      for (const std::uint32_t s : groupSoundsOf[leader]) {
        for (std::size_t v = sounds[s].firstVoice;
             v < voices.size() && voices[v].first == sounds[s].hash; ++v) {
          ids.emplace_back(voices[v].second, differenceOf[s]);
        }
      }
      std::sort(ids.begin(), ids.end());
      std::vector<NearVoice> group;
      for (const auto& [id, difference] : ids) {
        byId.bind(1, id);
        for (CatalogueVoice& voice : voicesFrom(byId))
          group.push_back({std::move(voice), difference});
      }
      found.groups.push_back(std::move(group));
    }
  } catch (const sqlite::SqliteError& e) {
    return failure(e);
  }
  return found;
}

}  // namespace zem
