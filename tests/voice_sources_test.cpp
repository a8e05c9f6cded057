/*
 * Covers how bytes are recognised as a voice, song or all file and how single voices are taken
 * from them. voiceSourcesOf sorts bytes into a kind and a list of sets, voiceRecordAt reaches one
 * record within a set, and fetchVoice finds a voice by file, inner path, set and position, giving
 * one line of text when it cannot. Voice and song files hold their only set as number 0; the sets
 * of an all file count from 1, as do positions.
 */
#include "catalogue/voice_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/voice_hashes.h"
#include "support/session.h"
#include "system/file_bytes.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Works on its own copy, so one fixture can be cut several ways; a size above the present one
// would pad with zeros instead.
Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<VoiceSetContents> threeSets() {
  return {fixtures::makeVoiceSet("A", 1), fixtures::makeVoiceSet("B", 2),
          fixtures::makeVoiceSet("C", 3)};
}

// An empty reason means the bytes must be accepted, even with no sets found; otherwise only the
// reason is compared, and kind and numbers just tell the reader what the bytes were.
struct SourcesCase {
  const char* what;
  Bytes bytes;
  FileKind kind;
  std::vector<int> numbers;  // the sets found
  std::string reason;        // why not, when the bytes cannot be trusted
};

TEST(VoiceSources, RecogniseEachKindByItsContents) {
  const Bytes voiceFile = fixtures::voiceFileBytes(fixtures::makeVoiceFile("V", 1, false));
  const Bytes song = fixtures::songFileBytes(fixtures::makeVoiceSet("S", 4), 5);
  const Bytes all = fixtures::allFileBytes(threeSets());
  // The all file ends with its third set.
  const std::size_t allCut = all.size() - voice_set::kSize + 1000;
  // The voices of a voice file end at byte 34944, so a file cut there lacks only what follows them
  // and is still taken. The song kept to six search records is a song with no set, not an error.
  // The 40000 bytes of x are longer than that voice file's voices, which shows that length alone
  // does not make a kind.
  const SourcesCase cases[] = {
      {"voice file", voiceFile, FileKind::Voice, {0}, ""},
      {"voice file without kits", cut(voiceFile, 34944), FileKind::Voice, {0}, ""},
      {"voice file cut in its voices",
       cut(voiceFile, 30000),
       FileKind::Voice,
       {},
       "cut short in its voices: 30000 of 34944 bytes"},
      {"song file", song, FileKind::Song, {0}, ""},
      {"song file without a set",
       cut(song, voice_set::kSearchRecordSize * 6),
       FileKind::Song,
       {},
       ""},
      {"all file", all, FileKind::All, {1, 2, 3}, ""},
      {"all file cut in set 3",
       cut(all, allCut),
       FileKind::All,
       {},
       "cut short in the voices of set 3: " + std::to_string(allCut) + " of " +
           std::to_string(all.size() - voice_set::kSize + voice_set::kRecords.end()) + " bytes"},
      {"stranger", Bytes(40000, 'x'), FileKind::Unknown, {}, ""},
      {"empty", {}, FileKind::Unknown, {}, ""},
  };
  for (const SourcesCase& c : cases) {
    const auto sources = voiceSourcesOf(c.bytes);
    ASSERT_EQ(bool(sources), c.reason.empty()) << c.what;
    if (!sources) {
      EXPECT_EQ(sources.error(), c.reason) << c.what;
      continue;
    }
    EXPECT_EQ(sources->kind, c.kind) << c.what;
    std::vector<int> numbers;
    for (const SourceSet& set : sources->sets) numbers.push_back(set.number);
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }
}

TEST(VoiceSources, RecordsAreTheVoicesLoadFileReads) {
  const VoiceSetContents set = fixtures::makeVoiceSet("S", 4);
  const Bytes song = fixtures::songFileBytes(set, 7);
  const auto sources = voiceSourcesOf(song);
  ASSERT_TRUE(sources);
  ASSERT_EQ(sources->sets.size(), 1U);
  // Position 128 is compared with voices[127]: positions count from 1, the fixture's array from 0.
  for (int position : {1, 64, 128}) {
    const std::uint8_t* record = voiceRecordAt(song, sources->sets[0], position);
    EXPECT_TRUE(std::equal(record, record + 256, set.voices[position - 1].begin())) << position;
  }
}

TEST(VoiceHashes, SoundLeavesOutNameAndCategory) {
  const VoiceRecord voice = fixtures::makeVoice("Grand", 1, 10);
  VoiceRecord renamed = voice;
  setVoiceName(renamed, "Other Name");
  setVoiceCategory(renamed, 7);
  // The two altered bytes are the first after the category and the last of the record, so a hash
  // range that starts late or ends early is noticed.
  VoiceRecord otherSound = voice;
  otherSound[kCategoryByte + 1] ^= 1;
  VoiceRecord lastByte = voice;
  lastByte[255] ^= 0x80;

  EXPECT_EQ(soundHash(voice), soundHash(renamed));
  EXPECT_NE(voiceHash(voice), voiceHash(renamed));
  EXPECT_NE(soundHash(voice), soundHash(otherSound));
  EXPECT_NE(soundHash(voice), soundHash(lastByte));
  EXPECT_NE(voiceHash(voice), voiceHash(lastByte));
  EXPECT_EQ(voiceHash(voice), voiceHash(voice.data()));
}

class FetchVoice : public ::testing::Test {
 protected:
  // writeWholeFile gives a value that tests true on failure. A failed ASSERT leaves only put, not
  // the test that called it.
  void put(const std::string& name, const Bytes& bytes) {
    ASSERT_FALSE(writeWholeFile(folder.path() / name, bytes));
  }
  std::string at(const std::string& name) const { return (folder.path() / name).string(); }
  test::ScopedWorkDir folder;
};

TEST_F(FetchVoice, ReadsPlainFilesAndFilesInImages) {
  const VoiceFileContents voiceFile = fixtures::makeVoiceFile("V", 1, true);
  const std::vector<VoiceSetContents> sets = threeSets();
  put("bank.a1v", fixtures::voiceFileBytes(voiceFile));
  put("every.all", fixtures::allFileBytes(sets));
  const std::vector<fixtures::FloppyEntry> entries = {
      {"", "SUB", u"", {}, true},
      {"SUB", "LEAD.A1V", u"Lead sounds.a1v", fixtures::voiceFileBytes(voiceFile)},
  };
  put("disk.img", fixtures::buildFloppy(fixtures::kFloppy1440K, entries));

  struct Case {
    VoicePlace place;
    VoiceRecord expected;
  };
  // The file in the image is reached by its long name and by its short one, the latter in another
  // case than it is stored.
  const Case cases[] = {
      {{at("bank.a1v"), "", 0, 5}, voiceFile.set.voices[4]},
      {{at("every.all"), "", 2, 128}, sets[1].voices[127]},
      {{at("every.all"), "", 3, 1}, sets[2].voices[0]},
      {{at("disk.img"), "SUB/Lead sounds.a1v", 0, 77}, voiceFile.set.voices[76]},
      {{at("disk.img"), "sub/lead.a1v", 0, 1}, voiceFile.set.voices[0]},
  };
  for (const Case& c : cases) {
    const auto voice = fetchVoice(c.place);
    ASSERT_TRUE(voice) << voice.error().line;
    EXPECT_EQ(*voice, c.expected) << c.place.file << " " << c.place.inImage;
  }
}

TEST_F(FetchVoice, SaysWhyInOneLineNamingTheFile) {
  put("bank.a1v", fixtures::voiceFileBytes(fixtures::makeVoiceFile("V", 1, false)));
  put("short.a1v", cut(fixtures::voiceFileBytes(fixtures::makeVoiceFile("V", 1, false)), 3000));
  put("notes.txt", Bytes(100, 'n'));
  put("disk.img", fixtures::buildFloppy(fixtures::kFloppy720K, {}));
  struct Case {
    VoicePlace place;
    std::string line;
  };
  // Set 1 of a voice file is refused because its only set is 0. The short file is refused for
  // voice 1 although its 3000 bytes reach past that voice: the whole run of voices must be there.
  // An inner path asks for an image, so notes.txt gets a different reason with one than without.
  const Case cases[] = {
      {{at("missing.a1v"), "", 0, 1}, at("missing.a1v") + ": No such file or directory"},
      {{at("bank.a1v"), "", 1, 1}, at("bank.a1v") + ": no voice set 1"},
      {{at("bank.a1v"), "", 0, 129}, at("bank.a1v") + ": no voice 129"},
      {{at("short.a1v"), "", 0, 1},
       at("short.a1v") + ": cut short in its voices: 3000 of 34944 bytes"},
      {{at("notes.txt"), "", 0, 1}, at("notes.txt") + ": not a voice, song or all file"},
      {{at("notes.txt"), "A.A1V", 0, 1}, at("notes.txt") + ": not a disk image"},
      {{at("gone.img"), "A.A1V", 0, 1}, at("gone.img") + ": No such file or directory"},
      {{at("disk.img"), "A.A1V", 0, 1}, at("disk.img") + "/A.A1V: not found"},
  };
  for (const Case& c : cases) {
    const auto voice = fetchVoice(c.place);
    ASSERT_FALSE(voice) << c.line;
    EXPECT_EQ(voice.error().line, c.line);
  }
}

// The line feed and the byte 0xff come out as the visible texts \n and \xff, so a file name cannot
// break a message that must stay on one line.
TEST(ShownFile, JoinsImageAndInnerPathAndEscapes) {
  EXPECT_EQ(shownFile({"/m/a.a1v", "", 0, 1}), "/m/a.a1v");
  EXPECT_EQ(shownFile({"/m/disk.img", "SUB/A.A1V", 0, 1}), "/m/disk.img/SUB/A.A1V");
  EXPECT_EQ(shownFile({"/m/new\nline\xff.a1v", "", 0, 1}), "/m/new\\nline\\xff.a1v");
}

}  // namespace
}  // namespace zem
