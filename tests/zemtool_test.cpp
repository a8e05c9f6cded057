#include "cli/zemtool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/voice_file_format.h"
#include "storage/disk_images.h"
#include "support/keyboard_disks.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using test::fileBytes;
using test::putFile;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun zemtool(const std::vector<std::string>& arguments) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  std::ostringstream out;
  std::ostringstream err;
  const int status = runZemtool(views, out, err);
  return {status, out.str(), err.str()};
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A working folder holding a voice file, one with internal elements, a song file, an all file
// of two sets and a text file.
class ZemtoolTest : public ::testing::Test {
 protected:
  ZemtoolTest() {
    putFile("LEAD.A1V", fixtures::voiceFileBytes(lead));
    putFile("ELEM.A1V", fixtures::voiceFileBytes(elements));
    putFile("SONG.A1S", fixtures::songFileBytes(song, 5));
    putFile("ALL.A1A", fixtures::allFileBytes(all));
    putFile("notes.txt", Bytes{'h', 'i', '\n'});
  }

  test::ScopedWorkDir dir;
  VoiceFileContents lead = fixtures::makeVoiceFile("L", 1, false);
  VoiceFileContents elements = fixtures::makeVoiceFile("E", 2, true);
  VoiceSetContents song = fixtures::makeVoiceSet("S", 3);
  std::vector<VoiceSetContents> all = {fixtures::makeVoiceSet("A", 4),
                                       fixtures::makeVoiceSet("B", 5)};
};

// A voice file as build makes it: the kits file's header, kits and elements, the picked voices,
// then copies of the kits file's first voice named "----------" with category 0.
VoiceFileContents builtFile(VoiceFileContents kits, const std::vector<VoiceRecord>& picks) {
  VoiceRecord blank = kits.set.voices[0];
  const std::string_view dashes = "----------";
  std::copy(dashes.begin(), dashes.end(), blank.begin());
  blank[kCategoryByte] = 0;
  kits.set.voices.fill(blank);
  std::copy(picks.begin(), picks.end(), kits.set.voices.begin());
  return kits;
}

// What a song or all file's set gives as the kits file: no header but the magic, no elements.
VoiceFileContents kitsOfSet(const VoiceSetContents& set) {
  VoiceFileContents file;
  std::copy(kVoiceMagic.begin(), kVoiceMagic.end(), file.header.begin());
  file.set = set;
  return file;
}

TEST_F(ZemtoolTest, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const struct {
    std::vector<std::string> arguments;
    std::string start;
  } cases[] = {
      {{"--version"}, "zemtool 1.0\n"},
      {{"--help"}, "zemtool, the command-line tool of Zemi-Brava"},
      {{"-h"}, "zemtool, the command-line tool of Zemi-Brava"},
      {{"--db", "x.sqlite", "--help"}, "zemtool, the command-line tool of Zemi-Brava"},
      {{"list", "--help"}, "the voices of one file, without a catalogue\nUsage: zemtool list"},
      {{"list", "LEAD.A1V", "--help"}, "the voices of one file"},
      {{"build", "--help"}, "a new voice file of up to 128 picked voices\nUsage: zemtool build"},
      {{"scan", "--help"}, "record the voices of folders in the catalogue\nUsage: zemtool scan"},
      {{"find", "--help"}, "the voices whose name holds TEXT"},
      {{"dups", "--help"}, "groups of equal voices, or of near-copies"},
      {{"similar", "--help"}, "the voices a few sound bytes away from a voice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ToolRun run = zemtool(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with(c.start)) << run.out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  EXPECT_EQ(zemtool({"--version"}).out, "zemtool 1.0\n");
  const std::string help = zemtool({"--help"}).out;
  for (const char* command : {"scan", "find", "dups", "similar", "list", "build"})
    EXPECT_NE(help.find(command), std::string::npos);
}

// Every bad command line: one line on standard error, status 2, nothing on standard output
// and no file written.
TEST_F(ZemtoolTest, BadArgumentsAndPicksAreOneLineWithStatusTwo) {
  std::vector<std::string> tooMany = {"build", "OUT.A1V"};
  for (int i = 0; i < 129; ++i) tooMany.emplace_back("LEAD.A1V:1");
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{},
       "no subcommand given (scan, find, dups, similar, list, build, img, tag, fav, rate, note, tags, "
       "marks, fill; try zemtool --help)"},
      {{"--db", "x.sqlite"},
       "no subcommand given (scan, find, dups, similar, list, build, img, tag, fav, rate, note, tags, "
       "marks, fill; try zemtool --help)"},
      {{"frobnicate"}, "The following argument was not expected: frobnicate (try zemtool --help)"},
      {{"--bogus", "list", "LEAD.A1V"},
       "The following argument was not expected: --bogus (try zemtool --help)"},
      {{"list"}, "FILE is required (try zemtool --help)"},
      {{"list", "LEAD.A1V", "SONG.A1S"},
       "The following argument was not expected: SONG.A1S (try zemtool --help)"},
      {{"list", "LEAD.A1V", "--csv", "--json"}, "--csv excludes --json (try zemtool --help)"},
      {{"list", "LEAD.A1V", "--db"}, "--db: 1 required PATH missing (try zemtool --help)"},
      {{"build"}, "OUT is required (try zemtool --help)"},
      {{"build", "OUT.A1V"}, "OUT.A1V: no voices picked (PICK... or --from LISTFILE)"},
      {tooMany, "OUT.A1V: 129 picks, but a voice file holds 128"},
      {{"build", "OUT.A1V", "LEAD.A1V"}, "pick 'LEAD.A1V': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", ":5"}, "pick ':5': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "LEAD.A1V:"},
       "pick 'LEAD.A1V:': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "LEAD.A1V:x"},
       "pick 'LEAD.A1V:x': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "LEAD.A1V:+5"},
       "pick 'LEAD.A1V:+5': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "LEAD.A1V:-5"},
       "pick 'LEAD.A1V:-5': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "LEAD.A1V:99999999999"},
       "pick 'LEAD.A1V:99999999999': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "LEAD.A1V:0"}, "pick 'LEAD.A1V:0': no voice 0 (1 to 128)"},
      {{"build", "OUT.A1V", "LEAD.A1V:129"}, "pick 'LEAD.A1V:129': no voice 129 (1 to 128)"},
      {{"build", "OUT.A1V", "#"}, "pick '#': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "#0"}, "pick '#0': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "#12a"}, "pick '#12a': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "OUT.A1V", "ALL.A1A:5"}, "ALL.A1A: an all file: pick as FILE:SET:VOICE"},
      {{"build", "OUT.A1V", "LEAD.A1V:1:5"}, "LEAD.A1V: not an all file: pick as FILE:VOICE"},
      {{"build", "OUT.A1V", "ALL.A1A:3:5"}, "ALL.A1A: no voice set 3"},
      {{"build", "OUT.A1V", "ALL.A1A:0:5"}, "ALL.A1A: no voice set 0"},
      {{"build", "OUT.A1V", "missing.A1V:1"}, "missing.A1V: No such file or directory"},
      {{"build", "OUT.A1V", "notes.txt:1"}, "notes.txt: not a voice, song or all file"},
      {{"build", "OUT.A1V", "LEAD.A1V:1", "notes.txt:1"},
       "notes.txt: not a voice, song or all file"},
      {{"build", "OUT.A1V", "LEAD.A1V:1", "--kits", "notes.txt"},
       "notes.txt: not a voice, song or all file"},
      {{"build", "OUT.A1V", "--from", "missing.txt"}, "missing.txt: No such file or directory"},
      {{"build", "OUT.A1V", "--from", "notes.txt"},
       "pick 'hi': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"build", "missing/OUT.A1V", "LEAD.A1V:1"}, "missing/OUT.A1V: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.back());
    const ToolRun run = zemtool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zemtool: " + c.error + "\n");
    EXPECT_FALSE(fs::exists("OUT.A1V"));
  }
}

TEST_F(ZemtoolTest, ListsAVoiceFileAsPrintBankListsABank) {
  lead.set.voices[0] = fixtures::makeVoice("Caf\x82 \x01", 1, 9);
  putFile("LEAD.A1V", fixtures::voiceFileBytes(lead));
  const ToolRun run = zemtool({"list", "LEAD.A1V"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(lineCount(run.out), 2u + 32u);
  EXPECT_TRUE(run.out.starts_with(
      "File: LEAD.A1V\n\n"
      "  1 Caf\xc3\xa9 \xe2\x98\xba     Pf   33 Lead L2    Ld   65 Piano L4   Pf   97 Pad L5     "
      "Pd\n"
      "  2 Piano L1   Pf   34 Pad L2     Pd   66 Clav L4    Cp   98 Effect L5  Fx\n"))
      << run.out;
  EXPECT_TRUE(run.out.ends_with(
      " 32 Pipe L2    Pi   64 Init L4    --   96 Lead L5    Ld   128 Piano L7   Pf\n"))
      << run.out;
}

TEST_F(ZemtoolTest, FileNamesOfAnyBytesAreTakenAsTheyAreAndShownEscaped) {
  const std::string odd = "v\xe9\n.A1V";
  putFile(odd, fixtures::voiceFileBytes(lead));
  ToolRun run = zemtool({"list", odd});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("File: v\\xe9\\n.A1V\n\n  1 Init L1    --")) << run.out;
  run = zemtool({"list", odd, "--csv"});
  EXPECT_NE(run.out.find("\r\nInit L1,--,v\\xe9\\n.A1V,,,1\r\n"), std::string::npos) << run.out;
  run = zemtool({"build", "o\xff.A1V", odd + ":3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileBytes("o\xff.A1V"),
            fixtures::voiceFileBytes(builtFile(lead, {lead.set.voices[2]})));
  run = zemtool({"list", "m\xff\t"});
  EXPECT_EQ(run.err, "zemtool: m\\xff\\t: No such file or directory\n");
}

TEST_F(ZemtoolTest, ListsEverySetOfAnAllFileNumbered) {
  const ToolRun table = zemtool({"list", "ALL.A1A"});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(lineCount(table.out), 2u * 34u + 1u);
  EXPECT_TRUE(table.out.starts_with("File: ALL.A1A   Set 1\n\n  1 Init A1    --"));
  EXPECT_NE(table.out.find("\n\nFile: ALL.A1A   Set 2\n\n  1 Init B1    --"), std::string::npos);

  const ToolRun csv = zemtool({"list", "ALL.A1A", "--csv"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(lineCount(csv.out), 1u + 256u);
  EXPECT_TRUE(
      csv.out.starts_with("name,category,file,image_path,set,position\r\n"
                          "Init A1,--,ALL.A1A,,1,1\r\n"
                          "Piano A1,Pf,ALL.A1A,,1,2\r\n"));
  EXPECT_NE(csv.out.find("\r\nCombi B1,Co,ALL.A1A,,2,21\r\n"), std::string::npos);
  EXPECT_TRUE(csv.out.ends_with("\r\nPiano B7,Pf,ALL.A1A,,2,128\r\n"));
}

TEST_F(ZemtoolTest, ListsASongFilesVoicesAsJson) {
  const ToolRun run = zemtool({"list", "--json", "SONG.A1S"});
  EXPECT_EQ(run.status, 0);
  const nlohmann::json json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json.size(), 128u);
  EXPECT_EQ(json[1],
            nlohmann::json::parse(
                R"({"name": "Piano S1", "category": "Pf", "file": "SONG.A1S", "position": 2})"));
  EXPECT_EQ(json[127]["name"], "Piano S7");
}

TEST_F(ZemtoolTest, RefusesWhatIsNoVoiceSongOrAllFile) {
  Bytes cut = fixtures::voiceFileBytes(lead);
  cut.resize(voice_file::kRecords.offset + 1000);
  putFile("CUT.A1V", cut);
  putFile("EMPTY.A1S", Bytes(kSongMagic.begin(), kSongMagic.end()));
  const struct {
    std::string file, error;
  } cases[] = {
      {"notes.txt", "notes.txt: not a voice, song or all file"},
      {"EMPTY.A1S", "EMPTY.A1S: not a voice, song or all file"},
      {"CUT.A1V", "CUT.A1V: cut short in its voices: 3176 of 34944 bytes"},
      {"missing.A1V", "missing.A1V: No such file or directory"},
      {".", ".: Is a directory"},
  };
  for (const auto& c : cases) {
    const ToolRun run = zemtool({"list", c.file});
    EXPECT_EQ(run.status, 2) << c.file;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zemtool: " + c.error + "\n");
  }
}

TEST_F(ZemtoolTest, ListsAFileInsideADiskImage) {
  fs::create_directory("disks");
  test::makeKeyboardDisk("disks/DSKA0000.IMG", 1440, 10);
  const ToolRun deep = zemtool({"list", "disks/DSKA0000.IMG/sub/deep.a1v", "--csv"});
  EXPECT_EQ(deep.status, 0) << deep.err;
  EXPECT_TRUE(
      deep.out.starts_with("name,category,file,image_path,set,position\r\n"
                           "Init D10d1,--,disks/DSKA0000.IMG,sub/deep.a1v,,1\r\n"))
      << deep.out;
  const ToolRun longName = zemtool({"list", "disks/DSKA0000.IMG/Strings and Pads.A1V"});
  EXPECT_TRUE(
      longName.out.starts_with("File: disks/DSKA0000.IMG/Strings and Pads.A1V\n\n"
                               "  1 Init D10s1 --"))
      << longName.out;
  const ToolRun allSets = zemtool({"list", "disks/DSKA0000.IMG/ALL.A1A"});
  EXPECT_NE(allSets.out.find("File: disks/DSKA0000.IMG/ALL.A1A   Set 3"), std::string::npos);
  const ToolRun missing = zemtool({"list", "disks/DSKA0000.IMG/NONE.A1V"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.err.starts_with("zemtool: disks/DSKA0000.IMG/NONE.A1V: ")) << missing.err;
  EXPECT_EQ(lineCount(missing.err), 1u);
}

TEST_F(ZemtoolTest, BuildingEveryVoiceOfAFileInOrderGivesTheFileBackByteForByte) {
  for (const char* name : {"LEAD.A1V", "ELEM.A1V"}) {
    SCOPED_TRACE(name);
    // Half the picks on the command line, half from a list with CR LF and blank lines.
    std::vector<std::string> arguments = {"build", "OUT.A1V", "--from", "picks.txt"};
    std::string list = "\r\n";
    for (int v = 1; v <= kVoicesPerBank; ++v) {
      const std::string pick = std::string(name) + ":" + std::to_string(v);
      if (v <= 64) {
        arguments.push_back(pick);
      } else {
        list += pick + (v % 10 == 0 ? "\r\n  \n" : "\n");
      }
    }
    putFile("picks.txt", Bytes(list.begin(), list.end()));
    const ToolRun run = zemtool(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(fileBytes("OUT.A1V"), fileBytes(name));
    fs::remove("OUT.A1V");
  }
}

TEST_F(ZemtoolTest, BuildTakesHeaderKitsAndBlanksFromTheFirstPicksFileOrTheKitsFile) {
  const std::vector<VoiceRecord> picks = {song.voices[4], all[1].voices[127], lead.set.voices[0],
                                          song.voices[4]};
  const std::vector<std::string> texts = {"SONG.A1S:5", "ALL.A1A:2:128", "LEAD.A1V:1",
                                          "./SONG.A1S:5"};
  const struct {
    std::vector<std::string> kits;
    VoiceFileContents expected;
  } cases[] = {
      {{}, builtFile(kitsOfSet(song), picks)},
      {{"--kits", "ELEM.A1V"}, builtFile(elements, picks)},
      {{"--kits", "LEAD.A1V"}, builtFile(lead, picks)},
      {{"--kits", "ALL.A1A"}, builtFile(kitsOfSet(all[0]), picks)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kits.empty() ? "first pick" : c.kits.back());
    std::vector<std::string> arguments = {"build", "OUT.A1V"};
    arguments.insert(arguments.end(), texts.begin(), texts.end());
    arguments.insert(arguments.end(), c.kits.begin(), c.kits.end());
    const ToolRun run = zemtool(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileBytes("OUT.A1V"), fixtures::voiceFileBytes(c.expected));
    fs::remove("OUT.A1V");
  }
}

TEST_F(ZemtoolTest, AFileNameWithColonsIsPickedByItsWholeName) {
  putFile("odd:2", fixtures::voiceFileBytes(lead));
  putFile("set:2:x", fixtures::allFileBytes(all));
  const ToolRun run = zemtool({"build", "OUT.A1V", "odd:2:7", "set:2:x:2:9", "ALL.A1A:1:3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileBytes("OUT.A1V"),
            fixtures::voiceFileBytes(
                builtFile(lead, {lead.set.voices[6], all[1].voices[8], all[0].voices[2]})));
}

TEST_F(ZemtoolTest, AFileThereIsReplacedOnlyWithForceAndNeverByAFailedBuild) {
  const Bytes old = {'o', 'l', 'd'};
  putFile("OUT.A1V", old);
  ToolRun run = zemtool({"build", "OUT.A1V", "LEAD.A1V:1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zemtool: OUT.A1V: already there (--force replaces it)\n");
  EXPECT_EQ(fileBytes("OUT.A1V"), old);
  run = zemtool({"build", "--force", "OUT.A1V", "LEAD.A1V:1", "LEAD.A1V:200"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(fileBytes("OUT.A1V"), old);
  run = zemtool({"build", "OUT.A1V", "LEAD.A1V:2", "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileBytes("OUT.A1V"), fixtures::voiceFileBytes(builtFile(lead, {lead.set.voices[1]})));
}

TEST_F(ZemtoolTest, BuildsIntoADiskImageAndPicksFromOne) {
  const test::KeyboardDisk disk = test::makeKeyboardDisk("DSKA0000.IMG", 1440, 10);
  const Bytes image = fileBytes("DSKA0000.IMG");
  ToolRun run = zemtool({"build", "DSKA0000.IMG/LEAD.A1V", "LEAD.A1V:1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zemtool: DSKA0000.IMG/LEAD.A1V: already there (--force replaces it)\n");
  EXPECT_EQ(fileBytes("DSKA0000.IMG"), image);

  run = zemtool({"build", "DSKA0000.IMG/SUB/NEW.A1V", "DSKA0000.IMG/sub/deep.a1v:3", "LEAD.A1V:1"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto written = openDiskImage("DSKA0000.IMG");
  ASSERT_TRUE(written);
  const auto bytes = written->read("SUB/NEW.A1V");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, fixtures::voiceFileBytes(
                        builtFile(disk.deep, {disk.deep.set.voices[2], lead.set.voices[0]})));
}

TEST_F(ZemtoolTest, PicksCatalogueVoicesByTheirIdsWhileTheirFilesAreUnchanged) {
  ToolRun run = zemtool({"scan", ".", "--db", "catalogue.sqlite"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto idOf = [](const std::string& name) {
    const ToolRun found = zemtool({"--db", "catalogue.sqlite", "find", name, "--json"});
    const nlohmann::json hits = nlohmann::json::parse(found.out);
    EXPECT_EQ(hits.size(), 1u) << name;
    return "#" + std::to_string(hits.at(0).at("id").get<std::int64_t>());
  };
  const std::string piano = idOf("Piano B3");
  const std::string clav = idOf("Clav L1");
  run = zemtool({"--db", "catalogue.sqlite", "build", "OUT.A1V", piano, "LEAD.A1V:5", clav});
  EXPECT_EQ(run.status, 0) << run.err;
  // The first pick's file is an all file: its first voice makes the blanks.
  EXPECT_EQ(fileBytes("OUT.A1V"),
            fixtures::voiceFileBytes(builtFile(
                kitsOfSet(all[1]), {all[1].voices[43], lead.set.voices[4], lead.set.voices[2]})));
  fs::remove("OUT.A1V");

  const std::string leadPath = fs::absolute("LEAD.A1V").lexically_normal().string();
  putFile("LEAD.A1V", fixtures::voiceFileBytes(elements));
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--db", "catalogue.sqlite", "build", "OUT.A1V", "#999999"},
       "catalogue.sqlite: no voice #999999"},
      {{"--db", "catalogue.sqlite", "build", "OUT.A1V", piano, clav},
       leadPath + ": changed since it was scanned (zemtool scan brings the catalogue up to date)"},
      {{"--db", "none.sqlite", "build", "OUT.A1V", piano},
       "none.sqlite: no catalogue here yet; make one with zemtool scan"},
  };
  for (const auto& c : cases) {
    run = zemtool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zemtool: " + c.error + "\n");
    EXPECT_FALSE(fs::exists("OUT.A1V"));
  }
}

// The voice with the first `count` of its sound bytes changed.
VoiceRecord nearCopy(VoiceRecord voice, std::size_t count, std::string_view name) {
  for (std::size_t i = 0; i < count; ++i) voice[kSoundStart + i * 7] ^= 0x3C;
  setVoiceName(voice, name);
  return voice;
}

// NEAR.A1V holds LEAD.A1V's voice 3 with 2 and with 10 bytes changed, and its exact sound
// under another name; ELEM.A1V's voice 9 has a copy 4 bytes away in it.
class NearCopiesToolTest : public ZemtoolTest {
 protected:
  void SetUp() override {
    VoiceFileContents near = fixtures::makeVoiceFile("N", 9, false);
    const VoiceRecord& asked = lead.set.voices[2];
    near.set.voices[0] = nearCopy(asked, 2, "Two Off");
    near.set.voices[1] = nearCopy(asked, 10, "Ten Off");
    near.set.voices[2] = nearCopy(asked, 0, "Same Sound");
    near.set.voices[3] = nearCopy(elements.set.voices[8], 4, "Four Off");
    putFile("NEAR.A1V", fixtures::voiceFileBytes(near));
    const ToolRun run = zemtool({"--db", "catalogue.sqlite", "scan", "."});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  // The file, position and difference of each voice listed, from the JSON form.
  static std::vector<std::tuple<std::string, int, int>> listed(const ToolRun& run) {
    std::vector<std::tuple<std::string, int, int>> voices;
    for (const auto& voice : nlohmann::json::parse(run.out)) {
      voices.emplace_back(fs::path(voice.at("file").get<std::string>()).filename().string(),
                          voice.at("position").get<int>(), voice.at("diff").get<int>());
    }
    return voices;
  }

  static ToolRun tool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--db", "catalogue.sqlite"});
    return zemtool(arguments);
  }
};

TEST_F(NearCopiesToolTest, SimilarListsTheVoicesWithinTheLimitNearestFirst) {
  using Listed = std::vector<std::tuple<std::string, int, int>>;
  // The picked voice itself is left out, its exact copy shown with Diff 0.
  EXPECT_EQ(listed(tool({"similar", "LEAD.A1V:3", "--json"})),
            (Listed{{"NEAR.A1V", 3, 0}, {"NEAR.A1V", 1, 2}}));
  EXPECT_EQ(listed(tool({"similar", "LEAD.A1V:3", "--max-diff", "10", "--json"})),
            (Listed{{"NEAR.A1V", 3, 0}, {"NEAR.A1V", 1, 2}, {"NEAR.A1V", 2, 10}}));
  EXPECT_EQ(listed(tool({"similar", "LEAD.A1V:3", "--max-diff", "9", "--limit", "1", "--json"})),
            (Listed{{"NEAR.A1V", 3, 0}}));
  // By id, from a voice of the catalogue: the same voice is left out by its id.
  const nlohmann::json same = nlohmann::json::parse(tool({"find", "Same Sound", "--json"}).out);
  const std::string id = "#" + std::to_string(same.at(0).at("id").get<std::int64_t>());
  EXPECT_EQ(listed(tool({"similar", id, "--json"})),
            (Listed{{"LEAD.A1V", 3, 0}, {"NEAR.A1V", 1, 2}}));
  const ToolRun table = tool({"similar", id});
  EXPECT_EQ(table.status, 0);
  EXPECT_TRUE(table.out.starts_with(" Id  Diff  Name     Cat  File")) << table.out;
  const ToolRun csv = tool({"similar", id, "--csv"});
  EXPECT_TRUE(csv.out.starts_with("id,diff,name,category,file,image_path,set,position\r\n"));
  // A voice with nothing near it in the catalogue.
  const ToolRun none = tool({"similar", "SONG.A1S:1"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out + none.err, "");
}

TEST_F(NearCopiesToolTest, DupsNearGroupsEachVoiceWithItsLeader) {
  using Listed = std::vector<std::tuple<std::string, int, int>>;
  const ToolRun run = tool({"dups", "--near", "8", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // ELEM.A1V comes first in the scan's walk, so its voice leads; LEAD.A1V's voice 3 leads the
  // other group; the voice 10 bytes from it is in none, though 8 from a member. Within NEAR.A1V
  // alone, the voice 2 bytes off leads and the one 10 off (8 from it) joins it.
  EXPECT_EQ(listed(run), (Listed{{"ELEM.A1V", 9, 0},
                                 {"NEAR.A1V", 4, 4},
                                 {"LEAD.A1V", 3, 0},
                                 {"NEAR.A1V", 1, 2},
                                 {"NEAR.A1V", 3, 0}}));
  const auto groups = nlohmann::json::parse(run.out);
  EXPECT_EQ(groups.at(0).at("group"), 1);
  EXPECT_EQ(groups.at(2).at("group"), 2);
  EXPECT_EQ(listed(tool({"dups", "--near", "8", "--json", "--in", "NEAR.A1V"})),
            (Listed{{"NEAR.A1V", 1, 0}, {"NEAR.A1V", 2, 8}, {"NEAR.A1V", 3, 2}}));
  EXPECT_EQ(tool({"dups", "--near", "1"}).status, 1);
  EXPECT_EQ(tool({"dups", "--near", "8", "--category", "Or"}).status, 1);
}

// A bad limit or pick: one line, status 2, nothing on standard output, the catalogue as it was.
TEST_F(NearCopiesToolTest, BadLimitsAndPicksAreOneLineWithStatusTwo) {
  Bytes cut = fixtures::voiceFileBytes(lead);
  cut.resize(3000);
  putFile("CUT.A1V", cut);
  const Bytes catalogue = fileBytes("catalogue.sqlite");
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"similar", "LEAD.A1V:3", "--max-diff", "0"},
       "--max-diff: Value 0 not in range 1 to 32 (try zemtool --help)"},
      {{"similar", "LEAD.A1V:3", "--max-diff", "33"},
       "--max-diff: Value 33 not in range 1 to 32 (try zemtool --help)"},
      {{"similar", "LEAD.A1V:3", "--max-diff", "few"},
       "--max-diff: Value few not in range 1 to 32 (try zemtool --help)"},
      {{"dups", "--near", "0"}, "--near: Value 0 not in range 1 to 32 (try zemtool --help)"},
      {{"dups", "--near", "33"}, "--near: Value 33 not in range 1 to 32 (try zemtool --help)"},
      {{"dups", "--near", "x"}, "--near: Value x not in range 1 to 32 (try zemtool --help)"},
      {{"dups", "--near", "2", "--sound"}, "--sound excludes --near (try zemtool --help)"},
      {{"similar"}, "PICK is required (try zemtool --help)"},
      {{"similar", "missing.A1V:1"}, "missing.A1V: No such file or directory"},
      {{"similar", "CUT.A1V:1"}, "CUT.A1V: cut short in its voices: 3000 of 34944 bytes"},
      {{"similar", "notes.txt:1"}, "notes.txt: not a voice, song or all file"},
      {{"similar", "LEAD.A1V"}, "pick 'LEAD.A1V': not FILE:VOICE, FILE:SET:VOICE or #ID"},
      {{"similar", "#999999"}, "catalogue.sqlite: no voice #999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ToolRun run = tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zemtool: " + c.error + "\n");
  }
  EXPECT_EQ(fileBytes("catalogue.sqlite"), catalogue);
}

}  // namespace
}  // namespace zem
