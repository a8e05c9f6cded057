// The catalogue's near-copy queries, over the index that near_copies.h describes.

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "catalogue/catalogue.h"

namespace zem {
namespace {

using near_copies::SoundBytes;
using sqlite::Statement;

SoundBytes soundBytes(std::string_view blob) {
  SoundBytes sound{};
  std::copy_n(blob.begin(), std::min(blob.size(), sound.size()), sound.begin());
  return sound;
}

// A distinct sound among the voices looked at: its hash, the lowest id of its voices, and
// where its voices begin in the list of voices sorted by sound.
struct Sound {
  std::uint64_t hash = 0;
  std::int64_t firstId = 0;
  std::size_t firstVoice = 0;
};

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
  std::vector<std::vector<std::pair<std::uint32_t, int>>> near(sounds.size());
  for (const SoundPair& pair : within) {
    near[pair.a].emplace_back(pair.b, pair.difference);
    near[pair.b].emplace_back(pair.a, pair.difference);
  }
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < sounds.size(); ++i) {
    if (!near[i].empty()) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&sounds](std::uint32_t x, std::uint32_t y) {
    return sounds[x].firstId < sounds[y].firstId;
  });
  leaderOf.resize(sounds.size());
  for (std::uint32_t i = 0; i < sounds.size(); ++i) leaderOf[i] = i;
  differenceOf.assign(sounds.size(), 0);
  std::vector<bool> decided(sounds.size(), false);
  for (const std::uint32_t s : order) {
    const std::pair<std::uint32_t, int>* best = nullptr;
    for (const auto& other : near[s]) {
      const std::uint32_t t = other.first;
      if (!decided[t] || leaderOf[t] != t) continue;
      if (best == nullptr || sounds[t].firstId < sounds[best->first].firstId) best = &other;
    }
    if (best != nullptr) {
      leaderOf[s] = best->first;
      differenceOf[s] = best->second;
    }
    decided[s] = true;
  }
}

}  // namespace

Expected<std::vector<NearVoice>, CatalogueError> Catalogue::similar(const SoundBytes& sound,
                                                                    int maxDifference) const {
  try {
    const VoiceRecord asked = near_copies::recordOf(sound);
    // The sounds within the limit and their differences.
    std::vector<std::pair<std::int64_t, int>> within;
    const auto check = [&](std::int64_t hash, std::string_view bytes) {
      const int difference = soundDifference(asked, near_copies::recordOf(soundBytes(bytes)));
      if (difference <= maxDifference) within.emplace_back(hash, difference);
    };
    // Should a first scan have stopped before making the index of the bands, every sound is
    // compared.
    if (maxDifference < near_copies::kBands && near_copies::haveBands(db_)) {
      // A sound within the limit shares at least kBands - maxDifference bands with this one.
      std::unordered_map<std::int64_t, int> sharedBands;
      Statement band = db_.prepare("SELECT sound FROM sound_bands WHERE band_key = ?1");
      for (int b = 0; b < near_copies::kBands; ++b) {
        band.bind(1, near_copies::bandKey(sound, b));
        while (band.step()) ++sharedBands[band.integer(0)];
        band.reset();
      }
      Statement bytes = db_.prepare("SELECT hash, bytes FROM sounds WHERE id = ?1");
      for (const auto& [id, shared] : sharedBands) {
        if (shared < near_copies::kBands - maxDifference) continue;
        bytes.bind(1, id);
        if (bytes.step()) check(bytes.integer(0), bytes.blob(1));
        bytes.reset();
      }
    } else {
      Statement all = db_.prepare("SELECT hash, bytes FROM sounds");
      while (all.step()) check(all.integer(0), all.blob(1));
    }
    Statement voices = db_.prepare(voiceQuery("WHERE v.sound_hash = ?1"));
    std::vector<NearVoice> near;
    for (const auto& [hash, difference] : within) {
      voices.bind(1, hash);
      for (CatalogueVoice& voice : voicesFrom(voices))
        near.push_back({std::move(voice), difference});
    }
    std::sort(near.begin(), near.end(), [](const NearVoice& x, const NearVoice& y) {
      return std::tie(x.difference, x.voice.id) < std::tie(y.difference, y.voice.id);
    });
    return near;
  } catch (const sqlite::SqliteError& e) {
    return failure(e);
  }
}

Expected<NearCopies, CatalogueError> Catalogue::nearCopies(int maxDifference,
                                                           const FindQuery& narrowing) const {
  NearCopies found;
  try {
    // The voices looked at, by sound and id; then each distinct sound once.
    const VoiceFilter filter = filterOf(narrowing, false);
    const bool everyVoice = filter.where == "WHERE 1";
    Statement rows =
        db_.prepare(everyVoice ? std::string("SELECT sound_hash, id FROM voices")
                               : "SELECT v.sound_hash, v.id FROM voices v JOIN sources s ON s.id = "
                                 "v.source_id JOIN files f ON f.id = s.file_id " +
                                     filter.where);
    if (!everyVoice) filter.bind(rows);
    std::vector<std::pair<std::uint64_t, std::int64_t>> voices;
    while (rows.step())
      voices.emplace_back(std::bit_cast<std::uint64_t>(rows.integer(0)), rows.integer(1));
    std::sort(voices.begin(), voices.end());
    std::vector<Sound> sounds;
    for (std::size_t i = 0; i < voices.size(); ++i) {
      if (i == 0 || voices[i].first != voices[i - 1].first) {
        sounds.push_back({voices[i].first, voices[i].second, i});
      }
    }
    const auto indexOf = [&sounds](std::uint64_t hash) -> std::optional<std::uint32_t> {
      const auto at = std::lower_bound(sounds.begin(), sounds.end(), hash,
                                       [](const Sound& s, std::uint64_t h) { return s.hash < h; });
      if (at == sounds.end() || at->hash != hash) return std::nullopt;
      return static_cast<std::uint32_t>(at - sounds.begin());
    };

    // The hashes of the parts of every sound; 32 bits are enough to find candidates, which
    // are all checked byte by byte.
    const int parts = maxDifference + 1;
    std::vector<std::uint32_t> partHashes(sounds.size() * static_cast<std::size_t>(parts));
    Statement all = db_.prepare("SELECT hash, bytes FROM sounds");
    while (all.step()) {
      const auto index = indexOf(std::bit_cast<std::uint64_t>(all.integer(0)));
      if (!index) continue;
      const SoundBytes sound = soundBytes(all.blob(1));
      for (int p = 0; p < parts; ++p) {
        const int start = near_copies::partStart(p, parts);
        const auto length = static_cast<std::size_t>(near_copies::partStart(p + 1, parts) - start);
        partHashes[*index * static_cast<std::size_t>(parts) + static_cast<std::size_t>(p)] =
            static_cast<std::uint32_t>(XXH3_64bits(sound.data() + start, length));
      }
    }
    const auto candidates = pairsSharingAPart(partHashes, sounds.size(), parts);
    partHashes = {};

    // The candidates checked byte by byte, with the bytes of the sounds they name.
    std::unordered_map<std::uint32_t, VoiceRecord> records;
    Statement bytes = db_.prepare("SELECT bytes FROM sounds WHERE hash = ?1");
    const auto recordOf = [&](std::uint32_t index) -> const VoiceRecord& {
      const auto [at, added] = records.try_emplace(index);
      if (added) {
        bytes.bind(1, std::bit_cast<std::int64_t>(sounds[index].hash));
        if (bytes.step()) at->second = near_copies::recordOf(soundBytes(bytes.blob(0)));
        bytes.reset();
      }
      return at->second;
    };
    std::vector<SoundPair> within;
    for (const auto& [a, b] : candidates) {
      const int difference = soundDifference(recordOf(a), recordOf(b));
      if (difference <= maxDifference) within.push_back({a, b, difference});
    }
    found.pairsChecked = candidates.size();
    found.pairsWithin = within.size();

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
