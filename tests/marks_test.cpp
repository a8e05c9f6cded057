// Marks of sounds: the rules of tags, notes and merges, the marks kept through scans and a
// rebuild of the catalogue, zemtool's mark commands, find's filters on them, export and import.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_marks.h"
#include "catalogue/sqlite_db.h"
#include "catalogue/voice_hashes.h"
#include "cli/marks_file.h"
#include "support/session.h"
#include "support/test_files.h"
#include "support/zemtool_run.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using test::ToolRun;

// An accepted tag comes back in its stored form and a refused one as nullopt. The two runs of x
// sit on either side of the length limit: 32 characters pass, 33 do not.
TEST(MarkRules, TagWords) {
  const struct {
    std::string typed;
    std::optional<std::string> tag;
  } cases[] = {
      {"pad", "pad"},
      {"Warm-Pad_2", "warm-pad_2"},  // kept in lower case: compared without regard to case
      {std::string(32, 'x'), std::string(32, 'x')},
      {std::string(33, 'x'), std::nullopt},
      {"", std::nullopt},
      {"two words", std::nullopt},
      {"bad!", std::nullopt},
      {"p\xC3\xA4"
       "d",
       std::nullopt},  // letters a to z only
      {"tag:pad", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tagWord(c.typed), c.tag) << c.typed;
}

TEST(MarkRules, NotesAreOneLineOfAtMost255Characters) {
  std::string accents;
  // Each é takes two bytes in UTF-8, so a limit counted in bytes would refuse this note although
  // it is exactly 255 characters long.
  for (int k = 0; k < 255; ++k) accents += "\xC3\xA9";  // 255 characters in 510 bytes
  EXPECT_EQ(noteProblem(""), "");
  EXPECT_EQ(noteProblem("bright, with a slow attack"), "");
  EXPECT_EQ(noteProblem(accents), "");
  // An empty result means the note is fine, so these checks ask for some message without fixing
  // its words. One more letter makes 256 characters, and a lone 0xFF byte is not valid UTF-8.
  EXPECT_NE(noteProblem(accents + "e"), "");
  EXPECT_NE(noteProblem("two\nlines"), "");
  EXPECT_NE(noteProblem("tab\there"), "");
  EXPECT_NE(noteProblem("\xFF"), "");
}

// Builds one side of a merge. The sound hash is the same fixed number on both sides, as a merge
// concerns two sets of marks for one sound. The name of the voice is filled in only together with
// a note, "Voice" unless the case gives another, so a case can tell whose name survived.
SoundMarks marks(bool favourite, std::optional<int> rating, std::vector<std::string> tags,
                 std::string note, const std::string& noteName = "") {
  SoundMarks m;
  m.soundHash = 7;
  m.favourite = favourite;
  m.rating = rating;
  m.tags = std::move(tags);
  m.note = std::move(note);
  if (!m.note.empty()) m.noteName = noteName.empty() ? "Voice" : noteName;
  return m;
}

// Tags are united and come out sorted, a favourite on either side wins, and the higher rating
// wins, where 0 is a real rating and differs from none. Differing notes are joined with " | ", and
// the result carries the name that came with the kept note.
TEST(MarkRules, MergesOfAnImport) {
  const std::string long200(200, 'a');
  const std::string long60(60, 'b');
  const struct {
    const char* what;
    SoundMarks kept;
    SoundMarks imported;
    SoundMarks merged;
    // Set when the imported note had to be dropped. In the last case 200 characters, 3 for the
    // separator and 60 more make 263, above the limit of 255, so the kept note stays whole instead
    // of being cut.
    bool leftOut;
  } cases[] = {
      {"tags united", marks(false, {}, {"pad", "warm"}, ""), marks(false, {}, {"bass", "pad"}, ""),
       marks(false, {}, {"bass", "pad", "warm"}, ""), false},
      {"favourite of the import", marks(false, {}, {}, ""), marks(true, {}, {}, ""),
       marks(true, {}, {}, ""), false},
      {"favourite kept", marks(true, {}, {}, ""), marks(false, {}, {}, ""), marks(true, {}, {}, ""),
       false},
      {"the higher rating", marks(false, 2, {}, ""), marks(false, 4, {}, ""),
       marks(false, 4, {}, ""), false},
      {"a rating kept over a lower one", marks(false, 3, {}, ""), marks(false, 0, {}, ""),
       marks(false, 3, {}, ""), false},
      {"a rating where there was none", marks(false, {}, {}, ""), marks(false, 0, {}, ""),
       marks(false, 0, {}, ""), false},
      {"a note where there was none, with its voice", marks(false, {}, {}, ""),
       marks(false, {}, {}, "soft", "Pad One"), marks(false, {}, {}, "soft", "Pad One"), false},
      {"the same note", marks(false, {}, {}, "soft"), marks(false, {}, {}, "soft", "Other"),
       marks(false, {}, {}, "soft"), false},
      {"notes that differ both kept", marks(false, {}, {}, "soft"),
       marks(false, {}, {}, "loud", "Other"), marks(false, {}, {}, "soft | loud"), false},
      {"a note already joined", marks(false, {}, {}, "soft | loud"), marks(false, {}, {}, "loud"),
       marks(false, {}, {}, "soft | loud"), false},
      {"a part is not the whole of a note", marks(false, {}, {}, "soft | loud"),
       marks(false, {}, {}, "sof"), marks(false, {}, {}, "soft | loud | sof"), false},
      {"notes too long joined: the kept one stays", marks(false, {}, {}, long200),
       marks(false, {}, {}, long60), marks(false, {}, {}, long200), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The kept marks go first and the order matters: "soft" merged with "loud" gives "soft |
    // loud", not the reverse. Whether a note is already there is decided by whole parts between
    // separators, so "sof" is added although "soft" contains it.
    const MergedMarks merged = mergedMarks(c.kept, c.imported);
    EXPECT_EQ(merged.marks, c.merged);
    EXPECT_EQ(merged.noteLeftOut, c.leftOut);
    // The same import again changes nothing.
    EXPECT_EQ(mergedMarks(merged.marks, c.imported).marks, merged.marks);
  }
}

// A voice file whose voices 1 to 4 are "Bass" (category 3), "Alto" (5, its sound Bass's with
// 3 bytes changed), "Cello" (1, Bass's with 20 changed) and "Alto Copy" (Alto's sound); the
// rest of sounds of their own.
VoiceFileContents strings() {
  // The distances between these sounds carry the near-copy and fill tests. Changing a byte count
  // here changes which voices those tests expect.
  VoiceFileContents file = fixtures::makeVoiceFile("S", 11, false);
  const VoiceRecord base = fixtures::makeVoice("Bass", 3, 99);
  const auto changed = [&base](std::string_view name, int category, int bytes) {
    VoiceRecord voice = base;
    // XOR with 0xFF is sure to change a byte, so exactly the asked number differ from Bass. The
    // changes start at the same offset past the name, which makes Alto's 3 bytes the first 3 of
    // Cello's 20. Alto and Cello are therefore 20 - 3 = 17 bytes apart.
    for (int k = 0; k < bytes; ++k) voice[static_cast<std::size_t>(kNameLength + 1 + k)] ^= 0xFF;
    setVoiceName(voice, name);
    setVoiceCategory(voice, category);
    return voice;
  };
  file.set.voices[0] = base;
  file.set.voices[1] = changed("Alto", 5, 3);
  file.set.voices[2] = changed("Cello", 1, 20);
  file.set.voices[3] = changed("Alto Copy", 5, 3);
  return file;
}

// Gives each test a working directory of its own with a folder holding one voice file and one file
// of two sets. Tests run zemtool on it and then read the marks back through the catalogue, so the
// command line and the stored data are both checked.
class MarksTest : public ::testing::Test {
 protected:
  MarksTest() {
    // The members are initialised before this body runs, so the relative paths already fall inside
    // the scoped directory and the file contents are ready to be written.
    fs::create_directories("coll");
    test::putFile("coll/STR.A1V", fixtures::voiceFileBytes(file));
    test::putFile("coll/ALL.A1A", fixtures::allFileBytes(sets));
  }

  ToolRun tool(std::vector<std::string> arguments) const {
    return test::zemtoolOn(db, std::move(arguments));
  }
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
  // whatever the catalogue holds.
  void scan() const {
    const ToolRun run = tool({"scan", "coll"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // The voices a command lists (find, dups, fill --dry-run) as "FILE-NAME:POSITION", from its
  // JSON form; empty when it found none.
  std::vector<std::string> listed(std::vector<std::string> arguments) const {
    arguments.emplace_back("--json");
    const ToolRun run = tool(arguments);
    std::vector<std::string> voices;
    // Status 1 is the tool's answer for nothing found, not an error, and the output is not parsed
    // then. Any other status than 0 is reported as a failure.
    if (run.status == 1) return voices;
    EXPECT_EQ(run.status, 0) << run.err;
    for (const auto& voice : nlohmann::json::parse(run.out)) {
      std::string where = fs::path(voice["file"].get<std::string>()).filename();
      // A voice inside a disk image is listed with the image's name first, as in
      // "DSKA0000.IMG/MOVED.A1V:3".
      if (!voice["image_path"].is_null()) where += "/" + voice["image_path"].get<std::string>();
      voices.push_back(where + ":" + std::to_string(voice["position"].get<int>()));
    }
    return voices;
  }
  // Opens the catalogue afresh for each look, so a test sees what the finished commands left in
  // the file. It throws on failure because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  Catalogue catalogue() const {
    auto opened = Catalogue::open(db, Catalogue::Access::ReadOnly);
    if (!opened) throw std::runtime_error(opened.error().line);
    return *std::move(opened);
  }
  // Looks marks up by the hash of the sound, not by file or position, so it works for voices that
  // the catalogue has never scanned or no longer holds. The catalogue returns one entry for each
  // hash given, and this asks for one.
  SoundMarks marksOf(const VoiceRecord& voice) const {
    const std::uint64_t hash = soundHash(voice);
    return catalogue().marksOf(std::span(&hash, 1))->front();
  }

  test::ScopedWorkDir dir;
  // Declared after the directory because its path is built from it, and members are initialised in
  // the order of declaration. It is not const: the export test points it at a second catalogue.
  fs::path db = dir.path() / "catalogue.sqlite";
  VoiceFileContents file = strings();
  std::vector<VoiceSetContents> sets = {fixtures::makeVoiceSet("A", 21),
                                        fixtures::makeVoiceSet("B", 22)};
};

TEST_F(MarksTest, EachFormOfPickMarksTheSoundOfTheVoiceItNames) {
  scan();
  // Written after the scan, like the disk image below, so the catalogue knows neither file and the
  // pick has to be resolved by reading the file itself.
  test::putFile("LOOSE.A1V", fixtures::voiceFileBytes(fixtures::makeVoiceFile("X", 31, false)));
  const std::vector<fixtures::FloppyEntry> entries = {
      {"", "IN.A1V", {}, fixtures::voiceFileBytes(fixtures::makeVoiceFile("Y", 32, false))}};
  test::putFile("DISK.IMG", fixtures::buildFloppy(fixtures::kFloppy1440K, entries));
  // Positions in a pick count from 1 and the arrays from 0. In "coll/ALL.A1A:2:7" the second set
  // is sets[1] and its seventh voice voices[6]. For "#259", two sets of 128 voices take ids 1 to
  // 256, which leaves 259 to the third voice of STR.A1V.
  const struct {
    std::string pick;
    VoiceRecord voice;
  } cases[] = {
      {"coll/STR.A1V:2", file.set.voices[1]},
      {"coll/ALL.A1A:2:7", sets[1].voices[6]},
      {"#259", file.set.voices[2]},  // ALL.A1A's two sets were scanned first: ids 1 to 256
      {"LOOSE.A1V:5", fixtures::makeVoiceFile("X", 31, false)
                          .set.voices[4]},  // a file the catalogue does not hold
      {"DISK.IMG/IN.A1V:9", fixtures::makeVoiceFile("Y", 32, false).set.voices[8]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    const ToolRun run = tool({"tag", c.pick, "--add", "Picked"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The tag was typed as "Picked" and is stored in lower case.
    EXPECT_EQ(marksOf(c.voice).tags, std::vector<std::string>{"picked"});
  }
  // A bad pick among good ones changes nothing.
  const ToolRun bad = tool({"fav", "coll/STR.A1V:1", "coll/STR.A1V:129"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "zemtool: pick 'coll/STR.A1V:129': no voice 129 (1 to 128)\n");
  EXPECT_FALSE(marksOf(file.set.voices[0]).favourite);
}

TEST_F(MarksTest, MarksFollowTheSoundAndFilterFindAndDups) {
  scan();
  // Both sounds get both tags, then Bass loses "warm" again. After these commands Bass has the tag
  // str and rating 2, while Alto has str, warm, the favourite and rating 4. Tags are matched
  // without regard to case when added and when removed.
  ASSERT_EQ(tool({"tag", "coll/STR.A1V:2", "coll/STR.A1V:1", "--add", "Str", "warm"}).status, 0);
  ASSERT_EQ(tool({"tag", "coll/STR.A1V:1", "--remove", "WARM"}).status, 0);
  ASSERT_EQ(tool({"fav", "coll/STR.A1V:2"}).status, 0);
  ASSERT_EQ(tool({"rate", "4", "coll/STR.A1V:2"}).status, 0);
  ASSERT_EQ(tool({"rate", "2", "coll/STR.A1V:1"}).status, 0);
  // Written through voice 4 on purpose: it shares its sound with voice 2, whose marks are read
  // below.
  ASSERT_EQ(tool({"note", "coll/STR.A1V:4", "airy, for strings"}).status, 0);
  // Alto Copy has Alto's sound, so it has Alto's marks, and the note says where it was written.
  const SoundMarks alto = marksOf(file.set.voices[1]);
  EXPECT_TRUE(alto.favourite);
  EXPECT_EQ(alto.tags, (std::vector<std::string>{"str", "warm"}));
  EXPECT_EQ(alto.note, "airy, for strings");
  EXPECT_EQ(alto.noteName, "Alto Copy");
  EXPECT_EQ(alto.notePlace, (dir.path() / "coll/STR.A1V").native() + ":4");

  using Voices = std::vector<std::string>;
  // Voice 4 was never tagged itself but is listed through Alto's sound. Several --tag options must
  // all hold, which drops Bass from the next search, and --rating gives the lowest rating
  // accepted.
  EXPECT_EQ(listed({"find", "", "--tag", "str"}), (Voices{"STR.A1V:1", "STR.A1V:2", "STR.A1V:4"}));
  EXPECT_EQ(listed({"find", "", "--tag", "STR", "--tag", "warm"}),
            (Voices{"STR.A1V:2", "STR.A1V:4"}));
  EXPECT_EQ(listed({"find", "copy", "--fav"}), (Voices{"STR.A1V:4"}));
  EXPECT_EQ(listed({"find", "", "--rating", "2"}), (Voices{"STR.A1V:1", "STR.A1V:2", "STR.A1V:4"}));
  EXPECT_EQ(listed({"find", "", "--rating", "3"}), (Voices{"STR.A1V:2", "STR.A1V:4"}));
  EXPECT_EQ(listed({"find", "", "--tag", "none"}), Voices{});
  EXPECT_EQ(listed({"dups", "--sound", "--fav"}), (Voices{"STR.A1V:2", "STR.A1V:4"}));
  EXPECT_EQ(listed({"dups", "--sound", "--rating", "5"}), Voices{});
  // Near-copies: the groups with a member of the marks asked for (Bass is 3 bytes from Alto).
  EXPECT_EQ(listed({"dups", "--near", "3", "--fav"}),
            (Voices{"STR.A1V:1", "STR.A1V:2", "STR.A1V:4"}));
  EXPECT_EQ(listed({"dups", "--near", "3", "--tag", "none"}), Voices{});

  // The marks in each form.
  const auto json = nlohmann::json::parse(tool({"find", "alto", "--json"}).out);
  EXPECT_EQ(json[0]["fav"], true);
  EXPECT_EQ(json[0]["tags"], nlohmann::json::array({"str", "warm"}));
  EXPECT_EQ(json[0]["rating"], 4);
  // The last fields are favourite, tags and rating, and the row ends in CR LF.
  const std::string csv = tool({"find", "bass", "--csv"}).out;
  EXPECT_NE(csv.find(",1,false,str,2\r\n"), std::string::npos) << csv;
  const std::string table = tool({"find", "alto copy"}).out;
  EXPECT_NE(table.find("Fav  Tags      Rating\n"), std::string::npos) << table;
  EXPECT_NE(table.find("*    str warm       4\n"), std::string::npos) << table;

  const ToolRun tags = tool({"tags"});
  // Sounds and voices are counted apart. The tag str is on the sounds of Bass and Alto, which are
  // 2, and these are used by voices 1, 2 and 4, which are 3.
  EXPECT_EQ(tags.out, "Tag   Sounds  Voices\nstr        2       3\nwarm       1       2\n");
}

TEST_F(MarksTest, BadMarksAreOneLineAndChangeNothing) {
  scan();
  // The first case puts a good tag before the bad one, so it fails if tags are stored one by one
  // as they are checked.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"tag", "coll/STR.A1V:1", "--add", "pad", "bad!"},
       "--add bad!: a tag is 1 to 32 letters, digits, '-' and '_'"},
      {{"tag", "coll/STR.A1V:1"}, "tag: --add TAG... or --remove TAG... is needed"},
      {{"rate", "6", "coll/STR.A1V:1"},
       "rate: N: '6' is not a number from 0 to 5 (try zemtool rate --help)"},
      {{"note", "coll/STR.A1V:1", "two\nlines"},
       "note: a note is one line, without control characters"},
      {{"find", "", "--tag", "x y"}, "--tag x y: a tag is 1 to 32 letters, digits, '-' and '_'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ToolRun run = tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zemtool: " + c.error + "\n");
    // The cases share one catalogue and the same voice, so a mark left behind by one would also
    // show up in those after it.
    EXPECT_TRUE(marksOf(file.set.voices[0]).empty());
  }
}

// Marks belong to the hash of a sound, so a path may change or vanish without touching them. The
// test takes one tagged voice through a rename, a move into a disk image, the loss of that image
// and its return, with a scan after each step to bring the catalogue up to date.
TEST_F(MarksTest, MarksOutliveRenamesMovesIntoImagesAndTheirVoicesGoingAndComingBack) {
  scan();
  ASSERT_EQ(tool({"tag", "coll/STR.A1V:3", "--add", "cello"}).status, 0);
  using Voices = std::vector<std::string>;
  fs::rename("coll/STR.A1V", "coll/RENAMED.A1V");
  scan();
  EXPECT_EQ(listed({"find", "", "--tag", "cello"}), Voices{"RENAMED.A1V:3"});

  const std::vector<fixtures::FloppyEntry> entries = {
      {"", "MOVED.A1V", {}, test::fileBytes("coll/RENAMED.A1V")}};
  test::putFile("coll/DSKA0000.IMG", fixtures::buildFloppy(fixtures::kFloppy1440K, entries));
  fs::remove("coll/RENAMED.A1V");
  scan();
  EXPECT_EQ(listed({"find", "", "--tag", "cello"}), Voices{"DSKA0000.IMG/MOVED.A1V:3"});

  // Gone: an orphan, listed by --orphans; back: found again, no longer an orphan.
  const std::vector<std::uint8_t> image = test::fileBytes("coll/DSKA0000.IMG");
  fs::remove("coll/DSKA0000.IMG");
  scan();
  EXPECT_EQ(listed({"find", "", "--tag", "cello"}), Voices{});
  const ToolRun orphans = tool({"marks", "--orphans"});
  EXPECT_EQ(orphans.status, 0);
  // The orphan's marks still name the voice they were made on, although no voice has the sound
  // now.
  EXPECT_NE(orphans.out.find("0 voices  tags cello\n  marked on Cello, "), std::string::npos)
      << orphans.out;
  test::putFile("coll/DSKA0000.IMG", image);
  scan();
  EXPECT_EQ(listed({"find", "", "--tag", "cello"}), Voices{"DSKA0000.IMG/MOVED.A1V:3"});
  // Status 1 means that there was nothing to list. The returned voice took its sound off the
  // orphans without the tag being set again.
  EXPECT_EQ(tool({"marks", "--orphans"}).status, 1);

  // Forgetting the orphans takes only the marks of sounds no voice has.
  ASSERT_EQ(tool({"fav", "coll/ALL.A1A:1:1"}).status, 0);
  fs::remove("coll/ALL.A1A");
  scan();
  EXPECT_EQ(tool({"marks", "--forget-orphans"}).out, "1 sounds without voices forgotten\n");
  EXPECT_TRUE(marksOf(sets[0].voices[0]).empty());
  EXPECT_EQ(marksOf(file.set.voices[2]).tags, std::vector<std::string>{"cello"});
}

// The tables of the catalogue's first version, as that version made them.
constexpr const char* kVersion1Tables = R"(
CREATE TABLE files(id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE, size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL, inode INTEGER NOT NULL, image INTEGER NOT NULL, problem TEXT);
CREATE TABLE sources(id INTEGER PRIMARY KEY,
  file_id INTEGER NOT NULL REFERENCES files(id) ON DELETE CASCADE, in_image BLOB NOT NULL,
  problem TEXT);
CREATE INDEX sources_by_file ON sources(file_id);
CREATE TABLE voices(id INTEGER PRIMARY KEY,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  set_number INTEGER NOT NULL, position INTEGER NOT NULL, name BLOB NOT NULL,
  name_text TEXT NOT NULL, category INTEGER NOT NULL, sound_hash INTEGER NOT NULL,
  voice_hash INTEGER NOT NULL);
CREATE INDEX voices_by_source ON voices(source_id);
CREATE TABLE last_voice_id(id INTEGER NOT NULL);
INSERT INTO last_voice_id VALUES (0);
CREATE VIRTUAL TABLE voice_names USING fts5(
  name_text, content='voices', content_rowid='id', tokenize='trigram');
INSERT INTO files VALUES (1, X'2F782E613176', 1, 1, 1, 0, NULL);
INSERT INTO sources VALUES (1, 1, X'', NULL);
INSERT INTO voices VALUES (1, 1, 0, 1, X'4F6C64', 'Old', 0, 5, 6);
PRAGMA application_id = 1516596547;
PRAGMA user_version = 1;
)";

TEST_F(MarksTest, AnUpgradeAndEveryRebuildOfTheCatalogueKeepTheMarks) {
  {
    // The inner block closes this connection before zemtool opens the same file.
    sqlite::Database old(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    old.exec(kVersion1Tables);
  }
  // A catalogue of the first version is refused by find and made anew by a scan.
  EXPECT_EQ(
      tool({"find", ""}).err,
      "zemtool: " + db.native() + ": the catalogue is of another version; run zemtool scan\n");
  scan();
  // The voice named Old was in the first version's tables and is gone, so the scan did not carry
  // their rows over.
  EXPECT_EQ(listed({"find", "old"}), std::vector<std::string>{});
  ASSERT_EQ(tool({"tag", "coll/STR.A1V:1", "--add", "kept"}).status, 0);
  ASSERT_EQ(tool({"note", "coll/STR.A1V:1", "a note"}).status, 0);
  // The whole record is kept for comparison, including the name and place that belong to the note.
  const SoundMarks before = marksOf(file.set.voices[0]);
  // The next version's rebuild: the voices are made anew, the marks stay as they were.
  {
    sqlite::Database other(db, SQLITE_OPEN_READWRITE);
    // Only the version number is set back. The tables, with the marks in them, stay as they are,
    // which is enough to make the next opening for writing rebuild the catalogue.
    other.exec("PRAGMA user_version = 1");
  }
  auto rebuilt = Catalogue::open(db, Catalogue::Access::ReadWrite);
  ASSERT_TRUE(rebuilt) << rebuilt.error().line;
  // An empty search without filters matches any voice, so 0 shows that opening alone emptied the
  // voices. They come back with the scan below, while the marks must be there already.
  EXPECT_EQ(*rebuilt->find({"", std::nullopt, {}, {}}, [](const CatalogueVoice&) {}), 0u);
  const std::uint64_t hash = soundHash(file.set.voices[0]);
  EXPECT_EQ(rebuilt->marksOf(std::span(&hash, 1))->front(), before);
  scan();
  EXPECT_EQ(listed({"find", "", "--tag", "kept"}), std::vector<std::string>{"STR.A1V:1"});
  // The scan that filled the catalogue made its index of the voices by sound again.
  sqlite::Database made(db, SQLITE_OPEN_READONLY);
  // The index has to exist after the rebuild and the scan. A missing one would not change any
  // result above, so it is looked up in the schema.
  EXPECT_EQ(made.number("SELECT count(*) FROM sqlite_schema WHERE name = 'voices_by_sound'"), 1);
}

TEST_F(MarksTest, AnExportImportedElsewhereGivesTheSameMarksAndTwiceChangesNothing) {
  scan();
  // One pick from each file. Only the first gets a rating and only the second a note, so the two
  // exported sounds differ in what they carry.
  ASSERT_EQ(tool({"tag", "coll/STR.A1V:1", "coll/ALL.A1A:2:3", "--add", "pad"}).status, 0);
  ASSERT_EQ(tool({"rate", "3", "coll/STR.A1V:1"}).status, 0);
  ASSERT_EQ(tool({"note", "coll/ALL.A1A:2:3", "from the second set"}).status, 0);
  ASSERT_EQ(tool({"marks", "--export", "marks.json"}).status, 0);
  const auto exported = nlohmann::json::parse(test::fileBytes("marks.json"));
  EXPECT_EQ(exported["format"], "zembrava-marks");
  EXPECT_EQ(exported["sounds"].size(), 2u);

  const fs::path here = db;
  // From here the helpers work on a new catalogue that is never scanned. The picks still resolve
  // because the files themselves are read.
  db = dir.path() / "other.sqlite";
  ASSERT_EQ(tool({"tag", "coll/STR.A1V:1", "--add", "mine"}).status, 0);
  ASSERT_EQ(tool({"rate", "5", "coll/STR.A1V:1"}).status, 0);
  const ToolRun first = tool({"marks", "--import", "marks.json"});
  EXPECT_EQ(first.status, 0) << first.err;
  // Both count as changed: the first sound gains the tag pad beside mine, and the second had no
  // marks here at all. The second import finds nothing to add and reports 0.
  EXPECT_EQ(first.out, "2 sounds read, 2 of them with marks changed\n");
  EXPECT_EQ(tool({"marks", "--import", "marks.json"}).out,
            "2 sounds read, 0 of them with marks changed\n");
  const SoundMarks merged = marksOf(file.set.voices[0]);
  EXPECT_EQ(merged.tags, (std::vector<std::string>{"mine", "pad"}));
  // The local 5 stays over the imported 3, as the higher rating wins.
  EXPECT_EQ(merged.rating, 5);
  const SoundMarks noted = marksOf(sets[1].voices[2]);
  EXPECT_EQ(noted.note, "from the second set");
  // The place of a note travels with the export, so it names where the note was first written and
  // not the import.
  EXPECT_EQ(noted.notePlace, (dir.path() / "coll/ALL.A1A").native() + ":2:3");
  db = here;
}

TEST_F(MarksTest, ADamagedOrForeignExportIsOneLineAndImportsNothing) {
  // A valid sound stands before the bad one in most cases. If sounds were stored as they were
  // read, this one would be left in the catalogue after the error.
  const std::string good =
      R"({"sound_hash": "00000000000000aa", "tags": ["first"], "favourite": true})";
  const std::string head = R"({"format": "zembrava-marks", "version": 1, "sounds": [)" + good;
  // The header alone leaves its array open, which makes it the case that is not JSON. The errors
  // about single sounds count from 1, so the bad entry after the good one is sound 2, and the note
  // of 256 characters is one over the limit.
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {head, "not JSON, so no export of marks"},
      {R"({"voices": []})", R"(no export of marks (no "format": "zembrava-marks"))"},
      {R"({"format": "zembrava-marks", "version": 2, "sounds": []})", "marks of another version"},
      {R"({"format": "zembrava-marks", "version": 1, "sounds": {}})",
       "the file has a wrong sounds"},
      {head + R"(, {"sound_hash": "xyz"}]})", "sound 2: sound_hash is not 16 hex digits"},
      {head + R"(, {"sound_hash": "00000000000000ab", "rating": 9}]})",
       "sound 2: rating is not 0 to 5"},
      {head + R"(, {"sound_hash": "00000000000000ab", "tags": ["no good"]}]})",
       "sound 2: a tag is 1 to 32 letters, digits, '-' and '_'"},
      {head + R"(, {"sound_hash": "00000000000000ab", "note": ")" + std::string(256, 'n') +
           R"("}]})",
       "sound 2: a note is at most 255 characters"},
  };
  scan();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    test::putFile("in.json", std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
    const ToolRun run = tool({"marks", "--import", "in.json"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Text that is not JSON gets a message without the closing remark about the import.
    const std::string end = c.reason.starts_with("not JSON") ? "\n" : "; nothing imported\n";
    EXPECT_EQ(run.err, "zemtool: in.json: " + c.reason + end);
    // Without options the command lists the marks, and status 1 says there are none, so not even
    // the good first sound was kept.
    EXPECT_EQ(tool({"marks"}).status, 1);
  }
}

TEST_F(MarksTest, FillTakesOneVoiceASoundInTheOrderAskedAndNoneNearAnEarlierOne) {
  scan();
  ASSERT_EQ(
      tool({"tag", "coll/STR.A1V:1", "coll/STR.A1V:2", "coll/STR.A1V:3", "--add", "str"}).status,
      0);
  ASSERT_EQ(tool({"rate", "5", "coll/STR.A1V:3"}).status, 0);
  ASSERT_EQ(tool({"rate", "2", "coll/STR.A1V:1"}).status, 0);
  using Voices = std::vector<std::string>;
  // Without --order the voices go by name: Alto, Bass, Cello. By category they go 1, 3, 5, which
  // is Cello, Bass, Alto. By rating the highest comes first and a voice without one last, so Cello
  // with 5, Bass with 2, then Alto.
  const struct {
    std::vector<std::string> options;
    Voices picks;
  } cases[] = {
      // Alto Copy (4) has Alto's sound: one voice a sound.
      {{}, {"STR.A1V:2", "STR.A1V:1", "STR.A1V:3"}},
      {{"--order", "category"}, {"STR.A1V:3", "STR.A1V:1", "STR.A1V:2"}},
      {{"--order", "rating"}, {"STR.A1V:3", "STR.A1V:1", "STR.A1V:2"}},
      {{"--order", "id"}, {"STR.A1V:1", "STR.A1V:2", "STR.A1V:3"}},
      {{"--limit", "2"}, {"STR.A1V:2", "STR.A1V:1"}},
      // Bass is 3 bytes from Alto, Cello 17 from Alto and 20 from Bass.
      {{"--distinct", "2"}, {"STR.A1V:2", "STR.A1V:1", "STR.A1V:3"}},
      {{"--distinct", "3"}, {"STR.A1V:2", "STR.A1V:3"}},
      {{"--distinct", "17"}, {"STR.A1V:2"}},
      {{"--order", "id", "--distinct", "19"}, {"STR.A1V:1", "STR.A1V:3"}},
      {{"cello", "--category", categoryCode(10)}, {}},
  };
  // The tool's status 1 for no match becomes an empty list in the helper, which is what the last
  // case expects: Cello has category 1, not 10.
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"fill", "OUT.A1V", "--tag", "str", "--dry-run"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(listed(arguments), c.picks) << ::testing::PrintToString(c.options);
    EXPECT_FALSE(fs::exists("OUT.A1V"));
  }
}

TEST_F(MarksTest, FillWritesWhatBuildWritesForTheSamePicksBlankVoicesAfterThem) {
  scan();
  ASSERT_EQ(tool({"fav", "coll/STR.A1V:3", "coll/ALL.A1A:1:9", "coll/STR.A1V:1"}).status, 0);
  // The voices were marked in another order than they are picked. By id the voice of ALL.A1A comes
  // first, then STR.A1V's voices 1 and 3.
  const ToolRun fill = tool({"fill", "OUT.A1V", "--fav", "--order", "id"});
  EXPECT_EQ(fill.status, 0) << fill.err;
  EXPECT_EQ(fill.err,
            "zemtool: OUT.A1V: 3 voices picked, fewer than 128; voices 4 to 128 are "
            "blank\n");
  // ALL.A1A was scanned first; its set gives the kits, as the first pick's file does in build.
  ASSERT_EQ(
      tool({"build", "BUILT.A1V", "coll/ALL.A1A:1:9", "coll/STR.A1V:1", "coll/STR.A1V:3"}).status,
      0);
  EXPECT_EQ(test::fileBytes("OUT.A1V"), test::fileBytes("BUILT.A1V"));

  // A file there is replaced only with --force; nothing that matches writes nothing.
  EXPECT_EQ(tool({"fill", "OUT.A1V", "--fav"}).err,
            "zemtool: OUT.A1V: already there (--force replaces it)\n");
  EXPECT_EQ(tool({"fill", "OUT.A1V", "--fav", "--order", "name", "--force"}).status, 0);
  // The same three voices in order of name give other bytes, which shows that --force really
  // replaced the file.
  EXPECT_NE(test::fileBytes("OUT.A1V"), test::fileBytes("BUILT.A1V"));
  const ToolRun none = tool({"fill", "NONE.A1V", "--tag", "nothing"});
  // No match is status 1 like an empty search, not the status 2 of a bad command, and no file is
  // made.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "zemtool: NONE.A1V: no voice matches; nothing written\n");
  EXPECT_FALSE(fs::exists("NONE.A1V"));
}

// An import reads its file twice, a buffer at a time, checking it whole the first time: a file
// written over between the two readings fails the import (which then commits nothing).
TEST(MarksFileReading, AFileWrittenOverAfterItsCheckFails) {
  const test::ScopedWorkDir dir;
  const auto put = [](const std::string& text) {
    test::putFile("in.json", std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  const std::string head = R"({"format": "zembrava-marks", "version": 1, "sounds": [)";
  // The second entry is a bare number. The file is refused by read itself, before any sound is
  // handed out.
  put(head + R"({"sound_hash": "00000000000000aa", "tags": ["first"]}, 7]})");
  EXPECT_EQ(MarksFile::read("in.json").error(),
            "in.json: sound 2 is not an object; nothing imported");
  put(head + R"({"sound_hash": "00000000000000aa", "tags": ["first"]}]})");
  const auto file = MarksFile::read("in.json");
  ASSERT_TRUE(file) << file.error();
  std::vector<SoundMarks> read;
  // This is the second reading of the file, and it passes each sound to the callback. It succeeds
  // here because nothing has touched the file since its check.
  file->eachSound([&read](const SoundMarks& marks) { read.push_back(marks); });
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(read[0].soundHash, 0xaaU);
  EXPECT_EQ(read[0].tags, std::vector<std::string>{"first"});
  // The new text is itself a valid export, so checking the form again would not notice. The
  // reading has to find that the content is no longer what it checked.
  put(head + R"({"sound_hash": "00000000000000ab"}]})");
  // The error comes as an exception here, whereas read returns its error as a value.
  try {
    file->eachSound([](const SoundMarks&) {});
    ADD_FAILURE() << "a file written over was read as checked";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "in.json: changed while it was read; nothing imported");
  }
}

}  // namespace
}  // namespace zem
