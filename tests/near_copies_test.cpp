#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/session.h"
#include "support/test_files.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// Voice files of 128 voices made from records, scanned into a catalogue, with the record
// of every catalogue voice at hand for the brute-force answers.
class NearCopiesTest : public ::testing::Test {
 protected:
  // Puts the voices into files of 128 (the last one filled up with a sound of its own each)
  // and scans them.
  void scanVoices(std::vector<VoiceRecord> voices) {
    while (voices.size() % kVoicesPerBank != 0) voices.push_back(randomVoice());
    fs::create_directories(root);
    for (std::size_t first = 0; first < voices.size(); first += kVoicesPerBank) {
      VoiceFileContents file = fixtures::makeVoiceFile("N", 1, false);
      std::copy_n(voices.begin() + static_cast<std::ptrdiff_t>(first), kVoicesPerBank,
                  file.set.voices.begin());
      char name[32];
      std::snprintf(name, sizeof name, "bank%03zu.a1v", first / kVoicesPerBank);
      const fs::path path = root / name;
      test::putFile(path, fixtures::voiceFileBytes(file));
      for (int p = 0; p < kVoicesPerBank; ++p) {
        recordAt[{path.native(), p + 1}] = voices[first + static_cast<std::size_t>(p)];
      }
    }
    Catalogue writing = open(Catalogue::Access::ReadWrite);
    ASSERT_TRUE(writing.scan({{root.native()}, nullptr, 0}));
    const auto all = open(Catalogue::Access::ReadOnly)
                         .find({"", std::nullopt, {}, {}},
                               [&](const CatalogueVoice& voice) { everyVoice.push_back(voice); });
    ASSERT_TRUE(all);
    std::sort(everyVoice.begin(), everyVoice.end(),
              [](const CatalogueVoice& a, const CatalogueVoice& b) { return a.id < b.id; });
  }

  Catalogue open(Catalogue::Access access) const {
    auto opened = Catalogue::open(db, access);
    if (!opened) throw std::runtime_error(opened.error().line);
    return *std::move(opened);
  }

  const VoiceRecord& recordOf(const CatalogueVoice& voice) const {
    return recordAt.at({voice.place.file, voice.place.position});
  }

  VoiceRecord randomVoice() {
    VoiceRecord voice;
    for (std::uint8_t& byte : voice) byte = static_cast<std::uint8_t>(random());
    setVoiceName(voice, "Rnd " + std::to_string(random() % 10000));
    return voice;
  }

  // The voice with `count` of its sound bytes, at random places, changed to other values.
  VoiceRecord changed(VoiceRecord voice, int count) {
    std::vector<std::size_t> places(kSoundLength);
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = kSoundStart + i;
    std::shuffle(places.begin(), places.end(), random);
    for (int i = 0; i < count; ++i) {
      voice[places[static_cast<std::size_t>(i)]] ^= static_cast<std::uint8_t>(1 + random() % 255);
    }
    return voice;
  }

  // The voice with `count` bytes changed as far apart as they go, so that they fall in as many
  // bands, and in as many parts of any split, as they can.
  static VoiceRecord spread(VoiceRecord voice, int count) {
    for (int i = 0; i < count; ++i) {
      voice[kSoundStart + static_cast<std::size_t>(near_copies::partStart(i, count))] ^= 0xA5;
    }
    return voice;
  }

  // The groups the rule gives, worked out the plain way from every voice's record: in id
  // order, a voice goes with an earlier voice of its sound, else joins the first group whose
  // leader is within the limit, else leads a group. The groups of one sound are left out.
  std::vector<std::vector<std::pair<std::int64_t, int>>> bruteForceGroups(int limit) const {
    std::vector<std::vector<std::pair<std::int64_t, int>>> groups;
    std::vector<const VoiceRecord*> leaders;
    std::vector<bool> manySounds;
    for (const CatalogueVoice& voice : everyVoice) {
      const VoiceRecord& record = recordOf(voice);
      std::size_t g = 0;
      while (g < groups.size() && soundDifference(*leaders[g], record) > limit) ++g;
      if (g == groups.size()) {
        groups.emplace_back();
        leaders.push_back(&record);
        manySounds.push_back(false);
      }
      const int difference = soundDifference(*leaders[g], record);
      manySounds[g] = manySounds[g] || difference > 0;
      groups[g].emplace_back(voice.id, difference);
    }
    std::vector<std::vector<std::pair<std::int64_t, int>>> shown;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (manySounds[g]) shown.push_back(groups[g]);
    }
    return shown;
  }

  std::vector<std::vector<std::pair<std::int64_t, int>>> indexedGroups(int limit) const {
    const auto found = open(Catalogue::Access::ReadOnly).nearCopies(limit, {});
    EXPECT_TRUE(found);
    std::vector<std::vector<std::pair<std::int64_t, int>>> groups;
    for (const auto& group : found->groups) {
      groups.emplace_back();
      for (const NearVoice& member : group)
        groups.back().emplace_back(member.voice.id, member.difference);
    }
    return groups;
  }

  std::vector<std::pair<std::int64_t, int>> bruteForceSimilar(const VoiceRecord& asked,
                                                              int limit) const {
    std::vector<std::pair<std::int64_t, int>> near;
    for (const CatalogueVoice& voice : everyVoice) {
      const int difference = soundDifference(asked, recordOf(voice));
      if (difference <= limit) near.emplace_back(voice.id, difference);
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) {
      return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });
    return near;
  }

  static std::vector<std::pair<std::int64_t, int>> indexedSimilar(const Catalogue& catalogue,
                                                                  const VoiceRecord& asked,
                                                                  int limit) {
    const auto found = catalogue.similar(near_copies::soundOf(asked), limit);
    EXPECT_TRUE(found);
    EXPECT_EQ(found->soundsUnread, 0U);
    std::vector<std::pair<std::int64_t, int>> near;
    for (const NearVoice& hit : found->voices) near.emplace_back(hit.voice.id, hit.difference);
    return near;
  }

  test::ScopedWorkDir work;
  fs::path root = work.path() / "coll";
  fs::path db = work.path() / "catalogue.sqlite";
  std::mt19937 random{7};
  std::map<std::pair<std::string, int>, VoiceRecord> recordAt;
  std::vector<CatalogueVoice> everyVoice;
};

// Random voices with near-copies planted at every distance from 1 to 33 bytes (some with the
// changed bytes as far apart as they go, in as many bands as there are changes), exact copies
// under other names, and a family of sparse sounds (mostly zero bytes, as blank voices are)
// whose distances to each other spread over the whole range: the index finds every pair and
// group that comparing every voice with every other finds, for each limit.
class NearCopiesExactness : public NearCopiesTest, public ::testing::WithParamInterface<int> {};

TEST_P(NearCopiesExactness, FindsWhatComparingEveryPairFinds) {
  const int limit = GetParam();
  std::vector<VoiceRecord> voices(150);
  std::generate(voices.begin(), voices.end(), [this] { return randomVoice(); });
  for (int k = 1; k <= near_copies::kMostDifference + 1; ++k) {
    for (int copy = 0; copy < 3; ++copy) {
      voices.push_back(changed(voices[random() % 150], k));
    }
    voices.push_back(spread(voices[random() % 150], k));
  }
  for (int i = 0; i < 10; ++i) {
    VoiceRecord same = voices[random() % voices.size()];
    setVoiceName(same, "Same " + std::to_string(i));
    voices.push_back(same);
  }
  const VoiceRecord zero{};
  for (int i = 0; i < 40; ++i) voices.push_back(changed(zero, static_cast<int>(random() % 40)));
  std::shuffle(voices.begin(), voices.end(), random);
  scanVoices(voices);

  EXPECT_EQ(indexedGroups(limit), bruteForceGroups(limit));
  const Catalogue catalogue = open(Catalogue::Access::ReadOnly);
  for (const CatalogueVoice& asked : everyVoice) {
    const VoiceRecord& record = recordOf(asked);
    ASSERT_EQ(indexedSimilar(catalogue, record, limit), bruteForceSimilar(record, limit))
        << asked.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, NearCopiesExactness, ::testing::Values(1, 2, 5, 8, 16, 31, 32));

TEST_F(NearCopiesTest, AChainOfSmallStepsMakesTwoGroupsAndAVoiceJoinsTheEarliestGroup) {
  // A, B, C, D: each 5 bytes from the one before in bytes of its own, so A-C and B-D are 10
  // apart and A-D 15. F, last, is 5 from both A and C; "B again" has B's sound.
  const auto step = [](VoiceRecord voice, std::size_t from) {
    for (std::size_t i = from; i < from + 5; ++i) voice[kSoundStart + i] ^= 0x55;
    return voice;
  };
  const VoiceRecord a = randomVoice();
  const VoiceRecord b = step(a, 0);
  const VoiceRecord c = step(b, 5);
  const VoiceRecord d = step(c, 10);
  const VoiceRecord f = step(a, 5);
  VoiceRecord bAgain = b;
  setVoiceName(bAgain, "B again");
  scanVoices({a, b, c, d, bAgain, f});
  const std::int64_t first = everyVoice.front().id;
  using Members = std::vector<std::pair<std::int64_t, int>>;
  EXPECT_EQ(indexedGroups(8),
            (std::vector<Members>{{{first, 0}, {first + 1, 5}, {first + 4, 5}, {first + 5, 5}},
                                  {{first + 2, 0}, {first + 3, 5}}}));
  EXPECT_EQ(indexedGroups(8), bruteForceGroups(8));
  // Within 4 bytes nothing is near anything.
  EXPECT_TRUE(indexedGroups(4).empty());
}

TEST_F(NearCopiesTest, ManyCopiesOfOneSoundAreOneSoundToCompare) {
  // A thousand blank voices of one sound, and two near-copies of it.
  VoiceRecord blank{};
  blankVoice(blank);
  std::vector<VoiceRecord> voices(1000, blank);
  voices.push_back(changed(blank, 2));
  voices.push_back(changed(blank, 3));
  scanVoices(voices);
  const auto found = open(Catalogue::Access::ReadOnly).nearCopies(8, {});
  ASSERT_TRUE(found);
  ASSERT_EQ(found->groups.size(), 1U);
  EXPECT_EQ(found->groups[0].size(), 1002U);
  // The two near-copies and the blank sound: three pairs, and none checked twice.
  EXPECT_EQ(found->pairsWithin, 3U);
  EXPECT_LE(found->pairsChecked, 3U + 2U);
}

// The index keeps a sound whose last voice went until it is written anew, which a rescan that
// forgets many voices does: then it holds each sound that voices have once.
TEST_F(NearCopiesTest, ARescanForgetsTheSoundsNoVoiceHasAnyMore) {
  const VoiceRecord kept = randomVoice();
  const VoiceRecord gone = randomVoice();
  scanVoices({kept, changed(kept, 3), gone, changed(gone, 4)});
  ASSERT_EQ(indexedGroups(8).size(), 2U);
  // The file now holds other voices: the old sounds are forgotten, near copies and all.
  recordAt.clear();
  std::vector<VoiceRecord> voices = {kept, changed(kept, 3)};
  const VoiceRecord replacement = randomVoice();
  voices.push_back(replacement);
  scanVoices(voices);
  EXPECT_EQ(indexedGroups(8).size(), 1U);
  EXPECT_TRUE(indexedSimilar(open(Catalogue::Access::ReadOnly), gone, 32).empty());
  EXPECT_TRUE(indexedSimilar(open(Catalogue::Access::ReadOnly), gone, 8).empty());
  const sqlite::Database raw(db, SQLITE_OPEN_READONLY);
  EXPECT_EQ(raw.number("SELECT sum(length(hashes)) / 8 FROM sound_bands"),
            raw.number("SELECT count(DISTINCT sound_hash) FROM voices"));
  EXPECT_EQ(raw.number("SELECT sum(length(bands)) / 18 FROM sound_bands"),
            raw.number("SELECT count(DISTINCT sound_hash) FROM voices"));
}

// The sounds are compared as the files hold them now: a sound whose every file changed since
// the scan is counted and left out, and one with a voice in a file still as scanned is found
// through that voice, with all its voices.
TEST_F(NearCopiesTest, ASoundWhoseFilesChangedIsCountedNotCompared) {
  const VoiceRecord asked = randomVoice();
  const VoiceRecord two = changed(asked, 2);
  const VoiceRecord three = changed(asked, 3);
  std::vector<VoiceRecord> voices = {asked, two};
  while (voices.size() < kVoicesPerBank) voices.push_back(randomVoice());
  voices.push_back(two);
  voices.push_back(three);
  scanVoices(voices);
  const std::int64_t first = everyVoice.front().id;
  const fs::path changedFile = root / "bank001.a1v";
  std::vector<std::uint8_t> bytes = test::fileBytes(changedFile);
  bytes[voice_file::kRecords.offset + sizeof(VoiceRecord) + kSoundStart] ^= 0xFF;
  test::putFile(changedFile, bytes);
  const std::vector<std::pair<std::int64_t, int>> twoAndAsked = {
      {first, 0}, {first + 1, 2}, {first + kVoicesPerBank, 2}};
  for (const int limit : {8, 16}) {
    const auto found =
        open(Catalogue::Access::ReadOnly).similar(near_copies::soundOf(asked), limit);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->soundsUnread, 1U) << limit;
    std::vector<std::pair<std::int64_t, int>> near;
    for (const NearVoice& hit : found->voices) near.emplace_back(hit.voice.id, hit.difference);
    EXPECT_EQ(near, twoAndAsked) << limit;
  }
  const auto groups = open(Catalogue::Access::ReadOnly).nearCopies(8, {});
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->soundsUnread, 1U);
  EXPECT_EQ(indexedGroups(8),
            (std::vector<std::vector<std::pair<std::int64_t, int>>>{twoAndAsked}));
  // With the first file gone, the voice of the same sound in the second still gives it.
  fs::remove(root / "bank000.a1v");
  const auto found = open(Catalogue::Access::ReadOnly).similar(near_copies::soundOf(asked), 8);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->soundsUnread, 2U);
  ASSERT_EQ(found->voices.size(), 2U);
  EXPECT_EQ(found->voices[0].voice.id, first + 1);
  EXPECT_EQ(found->voices[1].voice.id, first + kVoicesPerBank);
}

// dups --near keeps the sounds' part hashes in temporary files: one that cannot be written (a
// full disk; here a file size limit) fails the search with the reason, never gives fewer groups.
TEST_F(NearCopiesTest, ATemporaryFileThatCannotBeWrittenFailsTheSearch) {
  std::vector<VoiceRecord> voices(300);
  std::generate(voices.begin(), voices.end(), [this] { return randomVoice(); });
  voices.push_back(changed(voices[0], 3));
  scanVoices(voices);
  ASSERT_EQ(indexedGroups(8).size(), 1U);
  // Run in a child of its own, whose files the limit holds to 1,024 bytes.
  const auto searchWithLimit = [this] {
    const Catalogue catalogue = open(Catalogue::Access::ReadOnly);
    // Each part's hashes take 8 bytes a sound: more than 1,024 bytes for these 384.
    const rlimit limit{1024, 1024};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto found = catalogue.nearCopies(8, {});
    if (found) std::_Exit(0);
    std::fprintf(stderr, "%s\n", found.error().line.c_str());
    std::_Exit(3);
  };
  EXPECT_EXIT(searchWithLimit(), ::testing::ExitedWithCode(3), "^temporary file: File too large");
}

}  // namespace
}  // namespace zem
