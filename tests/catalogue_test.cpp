#include "catalogue/catalogue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/voice_hashes.h"
#include "catalogue/voice_sources.h"
#include "support/session.h"
#include "support/voice_collection.h"
#include "support/zemtool_run.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using test::ToolRun;

class CatalogueTest : public ::testing::Test {
 protected:
  ToolRun tool(std::vector<std::string> arguments) const {
    return test::zemtoolOn(db, std::move(arguments));
  }
  ToolRun scan() const { return tool({"scan", collection.root.native()}); }
  // The ids of the voices a find gives, from its CSV form; empty when it found none.
  std::vector<std::int64_t> foundIds(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), "find");
    arguments.emplace_back("--json");
    const ToolRun run = tool(arguments);
    EXPECT_EQ(run.err, "");
    std::vector<std::int64_t> ids;
    if (run.status != 0) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      return ids;
    }
    for (const auto& voice : nlohmann::json::parse(run.out)) ids.push_back(voice["id"]);
    return ids;
  }
  Catalogue catalogue(Catalogue::Access access = Catalogue::Access::ReadWrite) const {
    auto opened = Catalogue::open(db, access);
    if (!opened) throw std::runtime_error(opened.error().line);
    return *std::move(opened);
  }
  ScanSummary rescan() const {
    auto summary = catalogue().scan({{collection.root.native()}, nullptr, 0});
    if (!summary) throw std::runtime_error(summary.error().line);
    return *summary;
  }

  void SetUp() override { std::filesystem::create_directories(db.parent_path()); }

  test::ScopedWorkDir work;
  test::VoiceCollection collection{work.path() / "coll"};
  std::filesystem::path db = work.path() / "data" / "catalogue.sqlite";
};

// The voice ids the first scan gives, in the walk's order (each folder's names in byte order):
// a/b/tune.a1s 1-128, a/strings.a1v 129-256, all/every.all 257-512 (set 1, then set 2),
// disks/floppy.img's SUB/LEAD.A1V 513-640, new\nline.a1v 641-768, odd\xff.a1v 769-896.
// The collection holds three files that cannot be read, so every scan of it ends with status 1.
constexpr int kSomeUnread = 1;

constexpr std::int64_t kTuneGrand = 5, kWarmPad = 129, kStringsGrand = 130, kLowerPad = 259,
                       kPianoSoft = 391, kFloppyGrand = 640, kNewline = 651, kOddName = 778;

TEST_F(CatalogueTest, ScanRecordsEveryVoiceAndTellsWhatItCouldNotRead) {
  const ToolRun run = tool({"scan", "--verbose", collection.root.native()});
  EXPECT_EQ(run.status, kSomeUnread);
  EXPECT_EQ(run.err, "");
  const std::string root = collection.root.native();
  EXPECT_EQ(run.out, root + "/bad/cut.all: cut short in the voices of set 2: " +
                         std::to_string(collection.cutAllSize) + " of " +
                         std::to_string(collection.cutAllNeeds) + " bytes\n" + root +
                         "/bad/short.a1v: cut short in its voices: 3000 of 34944 bytes\n" + root +
                         "/disks/floppy.img/BAD.A1V: cluster chain reaches a free cluster\n" +
                         root + "/disks/floppy.img/README.TXT: not a voice, song or all file\n" +
                         root + "/empty: neither a voice, song or all file nor a disk image\n" +
                         root +
                         "/notes.txt: neither a voice, song or all file nor a disk image\n"
                         "6 files, 1 images, 896 voices: 8 new, 0 changed, 0 gone, 3 unreadable\n");
  // Without --verbose only the summary, which now finds nothing new.
  EXPECT_EQ(scan().out, "6 files, 1 images, 896 voices: 0 new, 0 changed, 0 gone, 3 unreadable\n");
  // A rescan that reads nothing still tells what could not be read, from the catalogue.
  const ToolRun again = tool({"scan", "--verbose", collection.root.native()});
  EXPECT_EQ(again.status, kSomeUnread);
  EXPECT_EQ(again.out,
            root + "/bad/cut.all: cut short in the voices of set 2: " +
                std::to_string(collection.cutAllSize) + " of " +
                std::to_string(collection.cutAllNeeds) + " bytes\n" + root +
                "/bad/short.a1v: cut short in its voices: 3000 of 34944 bytes\n" + root +
                "/disks/floppy.img/BAD.A1V: cluster chain reaches a free cluster\n" +
                "6 files, 1 images, 896 voices: 0 new, 0 changed, 0 gone, 3 unreadable\n");
}

TEST_F(CatalogueTest, FindGivesTheVoicesWhoseNameHoldsTheText) {
  ASSERT_EQ(scan().status, kSomeUnread);
  const std::string root = collection.root.native();
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {{"pno"}, {kTuneGrand, kStringsGrand, kFloppyGrand}},
      {{"PNO"}, {kTuneGrand, kStringsGrand, kFloppyGrand}},
      {{"pN"}, {kTuneGrand, kStringsGrand, kFloppyGrand}},
      {{"PAD"}, {kWarmPad, kLowerPad}},
      {{"pad", "--category", "Pd"}, {kWarmPad}},
      {{"pad", "--category", "ld"}, {kLowerPad}},
      {{"", "--category", "Pf"}, {kTuneGrand, kStringsGrand, kPianoSoft, kFloppyGrand}},
      {{"piano s"}, {kPianoSoft}},
      {{"new"}, {kNewline}},
      {{"odd"}, {kOddName}},
      {{"pno", "--in", root + "/a"}, {kTuneGrand, kStringsGrand}},
      {{"pno", "--in", root + "/a/b/"}, {kTuneGrand}},
      {{"pno", "--in", root + "/a/strings.a1v"}, {kStringsGrand}},
      {{"pno", "--in", root + "/disks/floppy.img"}, {kFloppyGrand}},
      {{"pno", "--in", root + "/a/../disks"}, {kFloppyGrand}},
      {{"zzz"}, {}},
      // Blanks at the end meet those that fill a name to its 10 characters: "Grand Pno " has
      // one, "Warm Pad  " two, "Piano Soft" none. The text before them may be found by the
      // index or, shorter than three characters, name by name.
      {{"pno "}, {kTuneGrand, kStringsGrand, kFloppyGrand}},
      {{"pno  "}, {}},
      {{"Warm PAD  "}, {kWarmPad, kLowerPad}},
      {{"ad  "}, {kWarmPad, kLowerPad}},
      {{"ad   "}, {}},
      {{"soft "}, {}},
      // Wildcards and quotes are only characters.
      {{"d_"}, {}},
      {{"%"}, {}},
      {{"\"pno"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(foundIds(c.arguments), c.ids) << ::testing::PrintToString(c.arguments);
  }
  // A path is no prefix of names: the catalogue holds nothing at "a/str", and says so.
  const ToolRun prefix = tool({"find", "pno", "--in", root + "/a/str"});
  EXPECT_EQ(prefix.status, 1);
  EXPECT_EQ(prefix.out, "");
  EXPECT_EQ(prefix.err,
            "zemtool: find: " + root + "/a/str: not in the catalogue (zemtool scan records it)\n");
}

TEST_F(CatalogueTest, FindShowsPlacesAsOneLineEach) {
  ASSERT_EQ(scan().status, kSomeUnread);
  const std::string root = collection.root.native();
  // The file column is as wide as its longest place; numbers stand right-aligned.
  const std::string image = root + "/disks/floppy.img/SUB/LEAD.A1V";
  const auto file = [&](const std::string& place) {
    return place + std::string(image.size() - place.size(), ' ');
  };
  EXPECT_EQ(tool({"find", "pno"}).out,
            " Id  Name       Cat  " + file("File") + "  Set  Voice  Fav  Tags  Rating\n" +
                "  5  Grand Pno  Pf   " + file(root + "/a/b/tune.a1s") + "           5\n" +
                "130  Grand Pno  Pf   " + file(root + "/a/strings.a1v") + "           2\n" +
                "640  Grand Pno  Pf   " + image + "         128\n");
  const ToolRun odd = tool({"find", "e", "--csv", "--in", root + "/new\nline.a1v"});
  EXPECT_EQ(odd.out.substr(0, odd.out.find("\r\n")),
            "id,name,category,file,image_path,set,position,fav,tags,rating");
  EXPECT_NE(odd.out.find("651,Newline,Or," + root + "/new\\nline.a1v,,,11,false,,\r\n"),
            std::string::npos);
  const ToolRun all = tool({"find", "piano", "--csv"});
  EXPECT_EQ(all.out,
            "id,name,category,file,image_path,set,position,fav,tags,rating\r\n"
            "391,Piano Soft,Pf," +
                root + "/all/every.all,,2,7,false,,\r\n");
}

TEST_F(CatalogueTest, DupsGroupEqualVoicesWithEveryPlace) {
  ASSERT_EQ(scan().status, kSomeUnread);
  const auto groups = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "dups");
    arguments.emplace_back("--json");
    const ToolRun run = tool(arguments);
    std::map<int, std::vector<std::int64_t>> found;
    if (run.status == 1) return found;
    EXPECT_EQ(run.status, 0) << run.err;
    for (const auto& voice : nlohmann::json::parse(run.out))
      found[voice["group"]].push_back(voice["id"]);
    return found;
  };
  using Groups = std::map<int, std::vector<std::int64_t>>;
  EXPECT_EQ(groups({}), (Groups{{1, {kTuneGrand, kStringsGrand, kFloppyGrand}}}));
  EXPECT_EQ(groups({"--sound"}),
            (Groups{{1, {kTuneGrand, kStringsGrand, kPianoSoft, kFloppyGrand}}}));
  const std::string root = collection.root.native();
  EXPECT_EQ(tool({"dups", "--csv"}).out,
            "group,id,name,category,file,image_path,set,position,fav,tags,rating\r\n"
            "1,5,Grand Pno,Pf," +
                root +
                "/a/b/tune.a1s,,,5,false,,\r\n"
                "1,130,Grand Pno,Pf," +
                root +
                "/a/strings.a1v,,,2,false,,\r\n"
                "1,640,Grand Pno,Pf," +
                root + "/disks/floppy.img,SUB/LEAD.A1V,,128,false,,\r\n");

  // Once the copies are gone there are no duplicates: status 1, nothing written.
  std::filesystem::remove(collection.root / "a/b/tune.a1s");
  std::filesystem::remove(collection.root / "disks/floppy.img");
  ASSERT_EQ(scan().status, kSomeUnread);
  EXPECT_EQ(groups({}), Groups{});
  EXPECT_EQ(groups({"--sound"}), (Groups{{1, {kStringsGrand, kPianoSoft}}}));
  std::filesystem::remove(collection.root / "all/every.all");
  ASSERT_EQ(scan().status, kSomeUnread);
  const ToolRun none = tool({"dups", "--sound"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
}

TEST_F(CatalogueTest, RescanReadsOnlyWhatChangedAndForgetsWhatIsGone) {
  const ScanSummary first = rescan();
  EXPECT_EQ(first.filesRead, 10U);  // every plain file; the link to a folder is not followed
  const FileBytes catalogueBefore = readWholeFile(db, 1 << 24);
  ASSERT_EQ(catalogueBefore.status, FileBytes::Status::Read);
  const ScanSummary unchanged = rescan();
  EXPECT_EQ(unchanged.filesRead, 0U);
  // Nothing changed, so nothing was written.
  EXPECT_EQ(readWholeFile(db, 1 << 24).bytes, catalogueBefore.bytes);
  EXPECT_EQ(std::tie(unchanged.added, unchanged.changed, unchanged.gone),
            std::make_tuple(0U, 0U, 0U));
  EXPECT_EQ(unchanged.voices, 896U);

  // strings.a1v gets another first voice (same size, a later time), tune.a1s goes, one comes.
  const std::filesystem::path strings = collection.root / "a/strings.a1v";
  FileBytes bytes = readWholeFile(strings, 1 << 20);
  const std::string cold = "Cold Pad  ";
  std::copy(cold.begin(), cold.end(), bytes.bytes.begin() + voice_file::kRecords.offset);
  ASSERT_FALSE(writeWholeFile(strings, bytes.bytes));
  std::filesystem::last_write_time(
      strings, std::filesystem::last_write_time(strings) + std::chrono::seconds(10));
  std::filesystem::remove(collection.root / "a/b/tune.a1s");
  std::filesystem::copy_file(collection.root / "odd\xff.a1v", collection.root / "a/b/copy.a1v");

  const ScanSummary after = rescan();
  EXPECT_EQ(after.filesRead, 2U);
  EXPECT_EQ(std::tie(after.added, after.changed, after.gone), std::make_tuple(1U, 1U, 1U));
  EXPECT_EQ(after.files, 6U);
  EXPECT_EQ(after.voices, 896U);
  // Voices of unchanged files keep their ids; the changed file's voices are new ones.
  EXPECT_EQ(foundIds({"pad"}), (std::vector<std::int64_t>{1025, kLowerPad}));
  EXPECT_EQ(foundIds({"piano"}), std::vector<std::int64_t>{kPianoSoft});
  EXPECT_EQ(foundIds({"odd"}), (std::vector<std::int64_t>{906, kOddName}));

  // No id is given twice: the file with the highest ones goes, and a new file's voices come
  // after them all the same.
  std::filesystem::remove(strings);
  std::filesystem::copy_file(collection.root / "new\nline.a1v", collection.root / "a/again.a1v");
  rescan();
  EXPECT_EQ(foundIds({"newl"}), (std::vector<std::int64_t>{1153 + 10, kNewline}));
}

// A file read again for its new time that holds the same voices keeps its rows, and its voices
// their ids: a disk image, a voice file, an all file and the files that cannot be read alike.
// Its new stat values are kept, so the next rescan reads nothing.
TEST_F(CatalogueTest, FilesWithANewTimeAndTheSameVoicesKeepTheirRowsAndIds) {
  rescan();
  const std::vector<std::int64_t> before = foundIds({""});
  ASSERT_EQ(before.size(), 896U);
  const ToolRun dupsBefore = tool({"dups", "--json"});
  std::size_t touched = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(collection.root)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    std::error_code error;
    std::filesystem::last_write_time(entry.path(),
                                     entry.last_write_time() + std::chrono::seconds(10), error);
    if (!error) ++touched;
  }
  const ScanSummary after = rescan();
  EXPECT_EQ(after.filesRead, touched);
  EXPECT_EQ(after.voices, 896U);
  EXPECT_EQ(foundIds({""}), before);
  EXPECT_EQ(tool({"dups", "--json"}).out, dupsBefore.out);
  EXPECT_EQ(rescan().filesRead, 0U);
  // One byte of a voice's name changed: that file's voices are new ones (Warm Pad was 129).
  const std::filesystem::path strings = collection.root / "a/strings.a1v";
  FileBytes bytes = readWholeFile(strings, 1 << 20);
  bytes.bytes[voice_file::kRecords.offset] ^= 0x20;
  ASSERT_FALSE(writeWholeFile(strings, bytes.bytes));
  std::filesystem::last_write_time(
      strings, std::filesystem::last_write_time(strings) + std::chrono::seconds(20));
  EXPECT_EQ(rescan().filesRead, 1U);
  EXPECT_EQ(foundIds({"warm pad"}), (std::vector<std::int64_t>{896 + 1, kLowerPad}));
}

TEST_F(CatalogueTest, ARescanOfRootsSideBySideKnowsEveryFile) {
  // "x b/" comes before "x/" in path order, though "x" is the first root.
  const std::filesystem::path x = work.path() / "x";
  const std::filesystem::path xb = work.path() / "x b";
  for (const auto& folder : {x / "in", xb}) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(collection.root / "a/strings.a1v", folder / "s.a1v");
  }
  const std::vector<std::string> both = {"scan", x.native(), xb.native()};
  EXPECT_EQ(tool(both).out,
            "2 files, 0 images, 256 voices: 2 new, 0 changed, 0 gone, 0 unreadable\n");
  EXPECT_EQ(tool(both).out,
            "2 files, 0 images, 256 voices: 0 new, 0 changed, 0 gone, 0 unreadable\n");
  std::filesystem::remove(x / "in/s.a1v");
  EXPECT_EQ(tool(both).out,
            "1 files, 0 images, 128 voices: 0 new, 0 changed, 1 gone, 0 unreadable\n");
}

TEST_F(CatalogueTest, VoicesFetchedFromTheirPlacesAreTheOnesRecorded) {
  ASSERT_EQ(scan().status, kSomeUnread);
  std::vector<CatalogueVoice> voices;
  const auto found = catalogue(Catalogue::Access::ReadOnly)
                         .find({"", std::nullopt, {}, {}},
                               [&](const CatalogueVoice& voice) { voices.push_back(voice); });
  ASSERT_TRUE(found);
  ASSERT_EQ(*found, 896U);
  ASSERT_EQ(voices.size(), 896U);
  for (const CatalogueVoice& voice : voices) {
    const auto record = fetchVoice(voice.place);
    ASSERT_TRUE(record) << record.error().line;
    ASSERT_EQ(voiceHash(*record), voice.voiceHash) << voice.id;
    ASSERT_EQ(soundHash(*record), voice.soundHash) << voice.id;
    ASSERT_TRUE(std::equal(voice.name.begin(), voice.name.end(), record->begin()));
  }
  const auto one = catalogue(Catalogue::Access::ReadOnly).voiceById(kFloppyGrand);
  ASSERT_TRUE(one && *one);
  EXPECT_EQ((*one)->place, (VoicePlace{collection.at("disks/floppy.img"), "SUB/LEAD.A1V", 0, 128}));
  EXPECT_EQ((*one)->nameText, "Grand Pno");
  EXPECT_EQ((*one)->category, 1);
  const auto none = catalogue(Catalogue::Access::ReadOnly).voiceById(5000);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

// Every entry under a folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> snapshot(
    const std::filesystem::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    entries[entry.path().native()] = {static_cast<std::uintmax_t>(info.st_size),
                                      info.st_mtim.tv_sec * 1'000'000'000 + info.st_mtim.tv_nsec};
  }
  return entries;
}

TEST_F(CatalogueTest, ScanWritesNothingIntoTheScannedFoldersAndPassesOverItsOwnFiles) {
  const auto before = snapshot(collection.root);
  ASSERT_EQ(scan().status, kSomeUnread);
  EXPECT_EQ(snapshot(collection.root), before);

  // A catalogue inside the scanned folder is not read as one of the collection's files.
  db = collection.root / "cat.sqlite";
  ASSERT_EQ(scan().status, kSomeUnread);
  const ScanSummary again = rescan();
  EXPECT_EQ(again.filesRead, 0U);
  EXPECT_EQ(again.voices, 896U);

  // Nor are the temporary files of writes, which one ended by force leaves: an image's copy.
  std::filesystem::copy_file(collection.root / "disks/floppy.img",
                             collection.root / "disks/.zembrava-4242.tmp");
  std::filesystem::copy_file(collection.root / "a/strings.a1v",
                             collection.root / "a/.zembrava-7.tmp");
  const ScanSummary withTemporaries = rescan();
  EXPECT_EQ(withTemporaries.filesRead, 0U);
  EXPECT_EQ(withTemporaries.voices, 896U);
}

TEST_F(CatalogueTest, AFolderThatCannotBeOpenedIsToldAndTheScanGoesOn) {
  // Folders nested until the path is longer than the system takes: the deepest cannot be
  // opened (as root no folder is refused for its permissions).
  const std::string part(200, 'd');
  std::string path = collection.root.native();
  int parent = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(parent, 0);
  while (true) {
    ASSERT_EQ(::mkdirat(parent, part.c_str(), 0755), 0);
    path += "/" + part;
    if (path.size() >= PATH_MAX) break;
    const int next = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(parent);
    ASSERT_GE(next, 0);
    parent = next;
  }
  const ToolRun run = tool({"scan", "--verbose", collection.root.native()});
  // The deepest folder goes by its parent, whose path the file system still takes.
  ::unlinkat(parent, part.c_str(), AT_REMOVEDIR);
  ::close(parent);
  EXPECT_EQ(run.status, kSomeUnread);
  EXPECT_NE(run.out.find(path + ": File name too long\n"), std::string::npos);
  EXPECT_NE(run.out.find("6 files, 1 images, 896 voices: 8 new, 0 changed, 0 gone, 4 unreadable\n"),
            std::string::npos);
}

TEST_F(CatalogueTest, EachFailureIsOneLineWithStatusTwo) {
  const std::string where = db.native() + ": ";
  const auto expectOneLine = [&](const std::vector<std::string>& arguments,
                                 const std::string& line) {
    const ToolRun run = tool(arguments);
    EXPECT_EQ(run.status, 2) << line;
    EXPECT_EQ(run.out, "") << line;
    EXPECT_EQ(run.err, "zemtool: " + line + "\n");
  };
  expectOneLine({"find", "pno"}, where + "no catalogue here yet; make one with zemtool scan");
  expectOneLine({"dups"}, where + "no catalogue here yet; make one with zemtool scan");
  expectOneLine({"scan", (work.path() / "nowhere").native()},
                (work.path() / "nowhere").native() + ": No such file or directory");

  // A pipe in the catalogue's place would hold SQLite's open for ever.
  std::filesystem::remove(db);
  ASSERT_EQ(::mkfifo(db.c_str(), 0600), 0);
  expectOneLine({"find", "pno"}, where + "not a regular file");
  expectOneLine({"scan", collection.root.native()}, where + "not a regular file");
  std::filesystem::remove(db);

  ASSERT_FALSE(writeWholeFile(db, std::vector<std::uint8_t>(8192, 'x')));
  const std::string damaged =
      where +
      "file is not a database; the catalogue is only a cache: delete it and run zemtool scan";
  expectOneLine({"find", "pno"}, damaged);
  expectOneLine({"scan", collection.root.native()}, damaged);
  std::filesystem::remove(db);

  {
    sqlite::Database other(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    other.exec("CREATE TABLE notes(text)");
  }
  const std::string stranger = where + "not a catalogue of zemtool's; name another with --db";
  expectOneLine({"find", "pno"}, stranger);
  expectOneLine({"scan", collection.root.native()}, stranger);
  std::filesystem::remove(db);

  // A mistyped folder for the catalogue is not made.
  const std::filesystem::path kept = db;
  db = work.path() / "no-such-folder" / "catalogue.sqlite";
  expectOneLine({"scan", collection.root.native()},
                (work.path() / "no-such-folder").native() + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(db.parent_path()));
  // A file where the folder should be, and a folder on the way that may not be searched, are
  // named with the system's reasons.
  ASSERT_FALSE(writeWholeFile(work.path() / "a file", std::vector<std::uint8_t>(1, 'x')));
  db = work.path() / "a file" / "catalogue.sqlite";
  expectOneLine({"scan", collection.root.native()},
                (work.path() / "a file").native() + ": Not a directory");
  if (::geteuid() != 0) {  // root searches every folder
    std::filesystem::create_directories(work.path() / "shut" / "inner");
    ASSERT_EQ(::chmod((work.path() / "shut").c_str(), 0600), 0);
    db = work.path() / "shut" / "inner" / "catalogue.sqlite";
    expectOneLine({"scan", collection.root.native()},
                  (work.path() / "shut" / "inner").native() + ": Permission denied");
    ASSERT_EQ(::chmod((work.path() / "shut").c_str(), 0700), 0);
  }
  db = kept;

  ASSERT_EQ(scan().status, kSomeUnread);
  expectOneLine({"find", "pno", "--category", "Xy"},
                "--category Xy: no such category (the codes: -- Pf Cp Or Gt Ba St En Br Rd Pi Ld "
                "Pd Fx Et Pc Se Dr Sc Vo Co)");
}

TEST_F(CatalogueTest, AnotherVersionIsRefusedByFindAndMadeAnewByScan) {
  ASSERT_EQ(scan().status, kSomeUnread);
  {
    sqlite::Database other(db, SQLITE_OPEN_READWRITE);
    other.exec("PRAGMA user_version = 99");
  }
  const ToolRun refused = tool({"find", "pno"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "zemtool: " + db.native() +
                             ": the catalogue is of another version; run zemtool scan\n");
  const ToolRun rebuilt = scan();
  EXPECT_EQ(rebuilt.out, "6 files, 1 images, 896 voices: 8 new, 0 changed, 0 gone, 3 unreadable\n");
  EXPECT_EQ(foundIds({"pno"}),
            (std::vector<std::int64_t>{kTuneGrand, kStringsGrand, kFloppyGrand}));
}

TEST_F(CatalogueTest, ALockedCatalogueStopsAScanAtOnceButNotAFind) {
  ASSERT_EQ(scan().status, kSomeUnread);
  sqlite::Database other(db, SQLITE_OPEN_READWRITE);
  sqlite::Transaction holding(other);
  const ToolRun blocked = scan();
  EXPECT_EQ(blocked.status, 2);
  EXPECT_EQ(blocked.err, "zemtool: " + db.native() +
                             ": the catalogue is in use by another program (database is locked)\n");
  EXPECT_EQ(foundIds({"pno"}),
            (std::vector<std::int64_t>{kTuneGrand, kStringsGrand, kFloppyGrand}));
}

// Between two of its transactions a scan tells whether another scan wrote: a mark made
// meanwhile leaves it going, another scan's commit stops it with what it had committed kept.
TEST_F(CatalogueTest, AScanStopsForAnotherScanMeanwhileButNotForAMark) {
  struct Meanwhile : ScanProgress {
    std::function<void()> write;
    void planned(std::uint64_t /*files*/, std::uint64_t /*bytes*/) override {}
    void advanced(std::uint64_t files, std::uint64_t /*bytes*/) override {
      if (files == 1) write();
    }
  };
  const ScanRequest request{{collection.root.native()}, nullptr, 1};

  Meanwhile mark;
  mark.write = [&] {
    EXPECT_EQ(tool({"fav", (collection.root / "a" / "strings.a1v").native() + ":1"}).status, 0);
  };
  ScanRequest marking = request;
  marking.progress = &mark;
  const auto marked = catalogue().scan(marking);
  ASSERT_TRUE(marked) << marked.error().line;
  EXPECT_EQ(foundIds({"", "--fav"}), (std::vector<std::int64_t>{kWarmPad}));

  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.native() + suffix);
  Meanwhile otherScan;
  otherScan.write = [&] {
    sqlite::Database other(db, SQLITE_OPEN_READWRITE);
    other.exec("UPDATE scan_commits SET count = count + 1");
  };
  ScanRequest overlapped = request;
  overlapped.progress = &otherScan;
  const auto stopped = catalogue().scan(overlapped);
  ASSERT_FALSE(stopped);
  EXPECT_NE(stopped.error().line.find("another scan changed it meanwhile"), std::string::npos)
      << stopped.error().line;
}

// A catalogue made read-only (mode 0444) and then writable again: the find and the scan that
// met it read-only leave its -wal and -shm read-only too, and the next scan must still work.
// File modes bind only ordinary users, so as root the catalogue's life runs in a child that
// takes the nobody user.
TEST_F(CatalogueTest, ACatalogueReadOnlyForAWhileIsScannedOnceItMayBeWrittenAgain) {
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    for (const std::filesystem::path& folder : {work.path(), db.parent_path()}) {
      ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(collection.root)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
  }
  const auto lifeOfTheCatalogue = [&]() -> int {
    if (scan().status != kSomeUnread) return 10;
    if (::chmod(db.c_str(), 0444) != 0) return 11;
    if (tool({"find", "pno"}).status != 0) return 12;
    scan();  // finds nothing new, or cannot write what it found
    if (::chmod(db.c_str(), 0644) != 0) return 13;
    std::error_code error;
    if (!std::filesystem::remove(collection.root / "a/strings.a1v", error)) return 14;
    const ToolRun again = scan();
    return again.status == kSomeUnread ? 0 : 20 + again.status;
  };
  int outcome = -1;
  if (!root) {
    outcome = lifeOfTheCatalogue();
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      _exit(::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? lifeOfTheCatalogue() : 99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    outcome = WEXITSTATUS(status);
  }
  EXPECT_EQ(outcome, 0) << "10 to 14: a step before; 22: the last scan failed";
  for (const char* suffix : {"-wal", "-shm"}) {
    struct stat info {};
    if (::stat((db.native() + suffix).c_str(), &info) == 0) {
      EXPECT_NE(info.st_mode & 0200, 0U) << suffix << " left read-only";
    }
  }
}

// A collection rescanned again and again, a third of its files changed each time, keeps to
// about the size of a catalogue made afresh of the same files: the pages freed are given back.
TEST(CatalogueSizeTest, RepeatedRescansOfChangedFilesDoNotGrowTheCatalogue) {
  constexpr int kFiles = 60;
  test::ScopedWorkDir work;
  const std::filesystem::path folder = work.path() / "coll";
  std::filesystem::create_directories(folder);
  const auto writeFiles = [&](int round) {
    for (int f = round % 3; f < kFiles; f += 3) {
      VoiceFileContents file = fixtures::makeVoiceFile("B", 1, false);
      for (int v = 0; v < kVoicesPerBank; ++v) {
        const auto n = static_cast<std::uint32_t>(((round * kFiles) + f) * kVoicesPerBank + v);
        file.set.voices[static_cast<std::size_t>(v)] =
            fixtures::makeVoice("R" + std::to_string(n), v % 21, n);
      }
      const std::filesystem::path path = folder / ("BANK" + std::to_string(f) + ".A1V");
      ASSERT_FALSE(writeWholeFile(path, fixtures::voiceFileBytes(file)));
      // A later time, so that a rescan sees the change whatever the clock's grain.
      std::filesystem::last_write_time(
          path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(round));
    }
  };
  const auto scanInto = [&](const std::filesystem::path& db) {
    auto catalogue = Catalogue::open(db, Catalogue::Access::ReadWrite);
    ASSERT_TRUE(catalogue) << catalogue.error().line;
    const auto summary = catalogue->scan({{folder.native()}, nullptr, 0});
    ASSERT_TRUE(summary) << summary.error().line;
    EXPECT_EQ(summary->voices, std::uint64_t{kFiles} * kVoicesPerBank);
  };
  for (int round = 0; round < 3; ++round) writeFiles(round);
  const std::filesystem::path db = work.path() / "rescanned.sqlite";
  scanInto(db);
  for (int round = 3; round < 24; ++round) {
    writeFiles(round);
    scanInto(db);
  }
  const std::filesystem::path fresh = work.path() / "fresh.sqlite";
  scanInto(fresh);
  const auto rescanned = static_cast<double>(std::filesystem::file_size(db));
  const auto made = static_cast<double>(std::filesystem::file_size(fresh));
  EXPECT_LE(rescanned, made * 1.1) << rescanned << " bytes against " << made << " made afresh";
}

}  // namespace
}  // namespace zem
