/*
 * Runs zemtool command lines and checks exit status, standard output, standard error and the files
 * written. The fixture fills a working folder, zemtool() runs one command in it, and built files
 * are compared byte for byte with what builtFile() puts together from the same contents. Status 0
 * means done, 1 that nothing was found or a scanned file could not be read, 2 a refused command
 * with one line of error. Searches, near copies and picks by id need a scan first, because they
 * read the catalogue it writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/voice_picks.h"
#include "library/voice_file_format.h"
#include "storage/disk_images.h"
#include "support/keyboard_disks.h"
#include "support/session.h"
#include "support/test_files.h"
#include "support/zemtool_run.h"
#include "system/file_bytes.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using test::fileBytes;
using test::putFile;
using test::ToolRun;
using test::zemtool;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Counts line ends, so text after the last one is not counted; a message without its closing line
// feed would give 0.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A working folder holding a voice file, one with internal elements, a song file, an all file
// of two sets and a text file.
class ZemtoolTest : public ::testing::Test {
 protected:
  // The body runs after the members below have their initial values, so the folder is in place and
  // the contents are made when the relative names are written.
  ZemtoolTest() {
    putFile("LEAD.A1V", fixtures::voiceFileBytes(lead));
    putFile("ELEM.A1V", fixtures::voiceFileBytes(elements));
    putFile("SONG.A1S", fixtures::songFileBytes(song, 5));
    putFile("ALL.A1A", fixtures::allFileBytes(all));
    putFile("notes.txt", Bytes{'h', 'i', '\n'});
  }

  test::ScopedWorkDir dir;
  // Kept as structures besides the files written from them, so that a test can name the voice it
  // expects, such as lead.set.voices[2] for LEAD.A1V:3.
  VoiceFileContents lead = fixtures::makeVoiceFile("L", 1, false);
  VoiceFileContents elements = fixtures::makeVoiceFile("E", 2, true);
  VoiceSetContents song = fixtures::makeVoiceSet("S", 3);
  std::vector<VoiceSetContents> all = {fixtures::makeVoiceSet("A", 4),
                                       fixtures::makeVoiceSet("B", 5)};
};

// A voice file as build makes it: the kits file's header, kits and elements, the picked voices,
// then copies of the kits file's first voice named "----------" with category 0.
VoiceFileContents builtFile(VoiceFileContents kits, const std::vector<VoiceRecord>& picks) {
  // The blank is taken from the first voice before the fill overwrites it. With two picks, voices
  // 0 and 1 are the picks and 2 to 127 the blank. More than 128 picks would write past the array,
  // so callers must not pass more. kits is a copy, and the caller's fixture stays as it is.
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
  // Which set is handed in matters for an all file: its first set when it is named by --kits, the
  // picked voice's own set when it supplies the first pick.
  VoiceFileContents file;
  std::copy(kVoiceMagic.begin(), kVoiceMagic.end(), file.header.begin());
  file.set = set;
  return file;
}

TEST_F(ZemtoolTest, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const struct {
    std::vector<std::string> arguments;
    // Only the start of the help is compared, so the option lists below it can change freely.
    std::string start;
  } cases[] = {
      {{"--version"}, "zemtool 1.0\n"},
      {{"--help"}, "Usage: zemtool [OPTIONS] [SUBCOMMAND]\nzemtool, the command-line tool"},
      {{"-h"}, "Usage: zemtool [OPTIONS] [SUBCOMMAND]\nzemtool, the command-line tool"},
      {{"--db", "x.sqlite", "--help"}, "Usage: zemtool [OPTIONS] [SUBCOMMAND]\n"},
      {{"list", "--help"}, "Usage: zemtool list [OPTIONS] FILE\nthe voices of one file"},
      {{"list", "LEAD.A1V", "-h"}, "Usage: zemtool list [OPTIONS] FILE\n"},
      {{"build", "--help"}, "Usage: zemtool build [OPTIONS] OUT [PICK...]\na new voice file"},
      {{"scan", "--help"}, "Usage: zemtool scan [OPTIONS] [DIR...]\nrecord the voices"},
      {{"find", "--help"}, "Usage: zemtool find [OPTIONS] TEXT\nthe voices whose name"},
      {{"dups", "--help"}, "Usage: zemtool dups [OPTIONS]\ngroups of equal voices"},
      {{"similar", "--help"}, "Usage: zemtool similar [OPTIONS] PICK\nthe voices a few sound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ToolRun run = zemtool(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with(c.start)) << run.out;
    // CLI11's own notes stay out of it.
    for (const char* note : {"REQUIRED", "Excludes", "TEXT TEXT", "FILE TEXT", "[Option"})
      EXPECT_EQ(run.out.find(note), std::string::npos) << note << " in " << run.out;
    std::istringstream lines(run.out);
    // The limit is counted in bytes, which is the same as columns only while the help is plain
    // ASCII.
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
  // The same voice 129 times: picks may repeat, so the count is the only thing wrong, one above
  // the 128 a voice file holds.
  std::vector<std::string> tooMany = {"build", "OUT.A1V"};
  for (int i = 0; i < 129; ++i) tooMany.emplace_back("LEAD.A1V:1");
  // A near miss gets a suggestion, such as dups for dpus, while frobnicate is close to no command
  // and gets the help hint. For --dv=a the name before the equals sign is what is compared.
  // Options that exclude each other need not be named in the order typed: --jsonl --csv is
  // reported as --csv and --jsonl.
  const struct {
    // In a pick, a voice that is no plain number makes the pick malformed, and so does
    // 99999999999, which is too large for a 32-bit int. 0 and 129 are well formed but outside 1 to
    // 128 and get a message of their own. A set the file does not have is reported under the
    // file's name, not under the pick.
    std::vector<std::string> arguments;
    // The text after the leading program name and without the closing line feed, both of which are
    // added in the loop.
    std::string error;
  } cases[] = {
      {{},
       "no subcommand given (scan, find, dups, similar, list, build, img, tag, fav, rate, note, "
       "tags, "
       "marks, fill; try zemtool --help)"},
      {{"--db", "x.sqlite"},
       "no subcommand given (scan, find, dups, similar, list, build, img, tag, fav, rate, note, "
       "tags, marks, fill; try zemtool --help)"},
      {{"frobnicate"}, "unknown command 'frobnicate' (try zemtool --help)"},
      {{"dpus"}, "unknown command 'dpus' (did you mean 'dups'?)"},
      {{"lst", "LEAD.A1V"}, "unknown command 'lst' (did you mean 'list'?)"},
      {{"--bogus"}, "unknown option '--bogus' (try zemtool --help)"},
      {{"--bogus", "list", "LEAD.A1V"}, "list: unknown option '--bogus' (try zemtool list --help)"},
      {{"find", "x", "--jsn"}, "find: unknown option '--jsn' (did you mean '--json'?)"},
      {{"find", "x", "--dv=a"}, "find: unknown option '--dv' (did you mean '--db'?)"},
      {{"find", "piano", "frob"}, "find: unexpected argument 'frob' (try zemtool find --help)"},
      {{"img", "nwe"}, "img: unknown command 'nwe' (did you mean 'new'?)"},
      {{"img"}, "img: no subcommand given (try zemtool img --help)"},
      {{"img", "new", "--sze", "1.44M"},
       "img new: unknown option '--sze' (did you mean '--size'?)"},
      {{"find"}, "find: TEXT is missing (try zemtool find --help)"},
      {{"list"}, "list: FILE is missing (try zemtool list --help)"},
      {{"list", "LEAD.A1V", "SONG.A1S"},
       "list: unexpected argument 'SONG.A1S' (try zemtool list --help)"},
      {{"list", "LEAD.A1V", "--csv", "--json"},
       "list: --csv and --json cannot be given together (try zemtool list --help)"},
      {{"list", "LEAD.A1V", "--db"}, "list: --db needs a value (PATH) (try zemtool list --help)"},
      {{"build"}, "build: OUT is missing (try zemtool build --help)"},
      {{"find", "x", "--sort", "size"},
       "find: --sort: 'size' is none of name, category, file, id (try zemtool find --help)"},
      {{"find", "x", "--limit", "0"},
       "find: --limit: '0' is not a count of 1 or more (try zemtool find --help)"},
      {{"find", "x", "--limit", "-3"},
       "find: --limit: '-3' is not a count of 1 or more (try zemtool find --help)"},
      {{"find", "x", "--jsonl", "--csv"},
       "find: --csv and --jsonl cannot be given together (try zemtool find --help)"},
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
    // The first case has no arguments, and back() on an empty vector is undefined.
    SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.back());
    const ToolRun run = zemtool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zemtool: " + c.error + "\n");
    // A good pick followed by a bad one must leave no half-made file. A file left by one case
    // would also spoil this check for those after it.
    EXPECT_FALSE(fs::exists("OUT.A1V"));
  }
}

TEST_F(ZemtoolTest, ListsAVoiceFileAsPrintBankListsABank) {
  // Bytes 0x82 and 0x01 are an accented e and a smiling face in code page 437. In UTF-8 they take
  // five bytes but two columns, and what follows the name must still line up.
  lead.set.voices[0] = fixtures::makeVoice("Caf\x82 \x01", 1, 9);
  putFile("LEAD.A1V", fixtures::voiceFileBytes(lead));
  const ToolRun run = zemtool({"list", "LEAD.A1V"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The heading and a blank line, then 32 lines of four voices that run down the columns: 1, 33,
  // 65 and 97 share the first line, 32, 64, 96 and 128 the last.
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
  // The byte 0xe9 followed by a line feed is not valid UTF-8. Opening the file needs these raw
  // bytes, while the listings show them as the texts \xe9 and \n, which also keeps each CSV record
  // on one line.
  const std::string odd = "v\xe9\n.A1V";
  putFile(odd, fixtures::voiceFileBytes(lead));
  ToolRun run = zemtool({"list", odd});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("File: v\\xe9\\n.A1V\n\n  1 Init L1    --")) << run.out;
  run = zemtool({"list", odd, "--csv"});
  EXPECT_NE(run.out.find("\r\nInit L1,--,v\\xe9\\n.A1V,,,1\r\n"), std::string::npos) << run.out;
  // The name of the new file is taken as given too: the byte 0xff itself, not its escape, is in
  // the name read back below.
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
  // Each set takes 34 lines, a heading, a blank line and 32 lines of voices, and one blank line
  // stands between the two sets: 69 in all.
  EXPECT_EQ(lineCount(table.out), 2u * 34u + 1u);
  EXPECT_TRUE(table.out.starts_with("File: ALL.A1A   Set 1\n\n  1 Init A1    --"));
  EXPECT_NE(table.out.find("\n\nFile: ALL.A1A   Set 2\n\n  1 Init B1    --"), std::string::npos);

  const ToolRun csv = zemtool({"list", "ALL.A1A", "--csv"});
  EXPECT_EQ(csv.status, 0);
  // The header is written once for both sets, then 128 records a set. Positions start again at 1
  // in set 2, where Combi B1 is voice 21.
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
  // A song file has one set without a number, so the key set is there with null, as image_path is
  // for a plain file. Entry 1 is position 2, since the array counts from 0.
  EXPECT_EQ(json[1],
            nlohmann::json::parse(
                R"({"name": "Piano S1", "category": "Pf", "file": "SONG.A1S", "image_path": null,
                    "set": null, "position": 2})"));
  // --jsonl: the same objects, one a line.
  const ToolRun lines = zemtool({"list", "--jsonl", "SONG.A1S"});
  EXPECT_EQ(lines.status, 0);
  EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 128);
  EXPECT_EQ(nlohmann::json::parse(lines.out.substr(0, lines.out.find('\n'))), json[0]);
  EXPECT_EQ(json[127]["name"], "Piano S7");
}

TEST_F(ZemtoolTest, RefusesWhatIsNoVoiceSongOrAllFile) {
  Bytes cut = fixtures::voiceFileBytes(lead);
  // The voices start at byte 2176 and take 128 times 256 bytes, which gives the 34944 of the
  // message; 1000 bytes of them are kept, so the file has 3176.
  cut.resize(voice_file::kRecords.offset + 1000);
  putFile("CUT.A1V", cut);
  // The magic alone does not make a song file: with no more than that, the answer is the same as
  // for plain text.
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
  // The paths below go on past the image's name as if the image were a folder. In CSV the two
  // parts get columns of their own, the inner one spelled as typed; the plain listing shows them
  // joined.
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
  // The wording after the path is left open, but the message must name image and inner path and
  // stay on one line.
  EXPECT_TRUE(missing.err.starts_with("zemtool: disks/DSKA0000.IMG/NONE.A1V: ")) << missing.err;
  EXPECT_EQ(lineCount(missing.err), 1u);
}

TEST_F(ZemtoolTest, BuildingEveryVoiceOfAFileInOrderGivesTheFileBackByteForByte) {
  for (const char* name : {"LEAD.A1V", "ELEM.A1V"}) {
    SCOPED_TRACE(name);
    // Half the picks on the command line, half from a list with CR LF and blank lines.
    std::vector<std::string> arguments = {"build", "OUT.A1V", "--from", "picks.txt"};
    // The list begins with a blank line, and voices 70, 80 and so on to 120 end in CR LF and are
    // followed by a line of two blanks; such lines must not count as picks.
    std::string list = "\r\n";
    for (int v = 1; v <= kVoicesPerBank; ++v) {
      const std::string pick = std::string(name) + ":" + std::to_string(v);
      // Voices 1 to 64 go on the command line behind --from, 65 to 128 into the list. The result
      // equals the source only if command-line picks come before listed ones, even with --from
      // given first.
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
    // 128 picks leave no room for blanks, and header, kits and internal elements come from the
    // first pick's file, which is this same one, so no byte may differ.
    EXPECT_EQ(fileBytes("OUT.A1V"), fileBytes(name));
    // Without this the second round would be refused, as build replaces a file only with --force.
    fs::remove("OUT.A1V");
  }
}

// Picks from more files than are kept at once: a file let go is read again for a later pick,
// and for the kits of the first pick's file.
TEST_F(ZemtoolTest, PicksFromMoreFilesThanAreKeptReadThemAgain) {
  std::vector<VoiceFileContents> files;
  std::vector<std::string> arguments = {"build", "OUT.A1V"};
  std::vector<VoiceRecord> picks;
  // Four files more than ReadFiles::kHeld, so earlier ones have to be let go. Files with even f
  // have internal elements, F0 among them, so its elements must turn up in the result as well.
  for (std::size_t f = 0; f < ReadFiles::kHeld + 4; ++f) {
    files.push_back(fixtures::makeVoiceFile("F", static_cast<int>(10 + f), f % 2 == 0));
    const std::string name = "F" + std::to_string(f) + ".A1V";
    putFile(name, fixtures::voiceFileBytes(files.back()));
    arguments.push_back(name + ":1");
    picks.push_back(files.back().set.voices[0]);
  }
  // F0 was read first and is asked for again last. It is also the first pick's file, which is why
  // files[0] is the base of the expected bytes.
  arguments.emplace_back("F0.A1V:2");
  picks.push_back(files[0].set.voices[1]);
  const ToolRun run = zemtool(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileBytes("OUT.A1V"), fixtures::voiceFileBytes(builtFile(files[0], picks)));
}

TEST_F(ZemtoolTest, BuildTakesHeaderKitsAndBlanksFromTheFirstPicksFileOrTheKitsFile) {
  // In the same order as the texts below, where voice numbers are one higher than the index here.
  // The song's voice is picked twice, the second time through another spelling of its path, and
  // must appear twice.
  const std::vector<VoiceRecord> picks = {song.voices[4], all[1].voices[127], lead.set.voices[0],
                                          song.voices[4]};
  const std::vector<std::string> texts = {"SONG.A1S:5", "ALL.A1A:2:128", "LEAD.A1V:1",
                                          "./SONG.A1S:5"};
  const struct {
    // With no --kits the first pick, from the song, supplies the base. A --kits file takes over
    // that part altogether, and of an all file its first set is used.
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
  // odd:2:7 could be read as file odd, set 2, voice 7, but means voice 7 of the file odd:2. In
  // set:2:x:2:9 only the last two numbers belong to the pick: set 2 and voice 9 of set:2:x, which
  // is all[1].voices[8].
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
  // --force is given, but the second pick does not exist. The old file must survive, so the picks
  // have to be resolved before it is replaced.
  run = zemtool({"build", "--force", "OUT.A1V", "LEAD.A1V:1", "LEAD.A1V:200"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(fileBytes("OUT.A1V"), old);
  run = zemtool({"build", "OUT.A1V", "LEAD.A1V:2", "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileBytes("OUT.A1V"), fixtures::voiceFileBytes(builtFile(lead, {lead.set.voices[1]})));
}

TEST_F(ZemtoolTest, BuildsIntoADiskImageAndPicksFromOne) {
  const test::KeyboardDisk disk = test::makeKeyboardDisk("DSKA0000.IMG", 1440, 10);
  // Taken before the build, so the refusal can be shown to leave the whole image untouched, not
  // just the file inside it.
  const Bytes image = fileBytes("DSKA0000.IMG");
  ToolRun run = zemtool({"build", "DSKA0000.IMG/LEAD.A1V", "LEAD.A1V:1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zemtool: DSKA0000.IMG/LEAD.A1V: already there (--force replaces it)\n");
  EXPECT_EQ(fileBytes("DSKA0000.IMG"), image);

  // The image is read for a pick and written to in one command. Its deep.a1v is the first pick's
  // file and so gives header, kits and blanks to the new file.
  run = zemtool({"build", "DSKA0000.IMG/SUB/NEW.A1V", "DSKA0000.IMG/sub/deep.a1v:3", "LEAD.A1V:1"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The image is opened again from disk, so what is read back is what was saved.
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
  // Turns a voice name into a pick by asking find for it. The name must have a single hit in the
  // catalogue, as only the first hit's id is used; with no hit, at(0) throws and ends the test.
  const auto idOf = [](const std::string& name) {
    const ToolRun found = zemtool({"--db", "catalogue.sqlite", "find", name, "--json"});
    const nlohmann::json hits = nlohmann::json::parse(found.out);
    EXPECT_EQ(hits.size(), 1u) << name;
    return "#" + std::to_string(hits.at(0).at("id").get<std::int64_t>());
  };
  // The fixture's names come round every 21 voices: Piano B1 is voice 2, B2 is 23 and B3 is 44,
  // thus voices[43] below.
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
  // The file now holds the voices of ELEM.A1V under the old name, so the ids recorded for LEAD.A1V
  // no longer fit what is there.
  putFile("LEAD.A1V", fixtures::voiceFileBytes(elements));
  // The second case puts piano, whose file is unchanged, before clav: one stale pick is enough to
  // refuse the build.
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

// find's hits as the options choose, order and cut them: the names of its --jsonl lines.
TEST_F(ZemtoolTest, FindChoosesOrdersAndCutsItsHits) {
  // Without --sort the hits below follow path and position: the search for 1 cut to two gives the
  // first two voices of ALL.A1A.
  ASSERT_EQ(zemtool({"--db", "catalogue.sqlite", "scan", "."}).status, 0);
  const struct {
    // Matching ignores case unless --case-sensitive is given, with --regex as without it. The
    // search for l1 in LEAD.A1V finds 21 names, one for each kind of voice in the fixture's first
    // round of 21.
    std::vector<std::string> arguments;
    std::vector<std::string> names;
  } cases[] = {
      {{"piano l[12]$", "--regex"}, {"Piano L1", "Piano L2"}},
      {{"^PIANO L1$", "--regex"}, {"Piano L1"}},
      {{"^PIANO L1$", "--regex", "--case-sensitive"}, {}},
      {{"^Piano L1$", "--regex", "--case-sensitive"}, {"Piano L1"}},
      {{"piano l1", "--case-sensitive"}, {}},
      {{"Piano L", "--case-sensitive", "--limit", "2"}, {"Piano L1", "Piano L2"}},
      {{"1", "--limit", "2"}, {"Init A1", "Piano A1"}},
      {{"1", "--sort", "category", "--limit", "3"}, {"Init A1", "Init B1", "Init E1"}},
      {{"piano", "--sort", "name", "--limit", "3"}, {"Piano A1", "Piano A2", "Piano A3"}},
      {{"l1", "--in", "LEAD.A1V", "--sort", "name"},
       {"Bass L1",   "Brass L1",  "Clav L1", "Combi L1",  "Drums L1",  "Effect L1", "Ensmbl L1",
        "Ethnic L1", "Guitar L1", "Init L1", "Lead L1",   "Organ L1",  "Pad L1",    "Perc L1",
        "Piano L1",  "Pipe L1",   "Reed L1", "SndEff L1", "String L1", "SynCmp L1", "Voice L1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    std::vector<std::string> arguments = {"--db", "catalogue.sqlite", "find", "--jsonl"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = zemtool(arguments);
    // No hits is status 1 with nothing on standard error, so a script can tell it from a bad
    // command, which is 2.
    EXPECT_EQ(run.status, c.names.empty() ? 1 : 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      names.push_back(nlohmann::json::parse(line).at("name").get<std::string>());
    }
    EXPECT_EQ(names, c.names);
  }
  // A place the catalogue never saw is named, and so is a pattern that is none.
  ToolRun run = zemtool({"--db", "catalogue.sqlite", "find", "piano", "--in", "elsewhere"});
  // An unknown place shares status 1 with an empty result, but adds a line that says why.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zemtool: find: elsewhere: not in the catalogue (zemtool scan records it)\n");
  run = zemtool({"--db", "catalogue.sqlite", "find", "zzz", "--in", "LEAD.A1V"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "") << "a catalogued file without hits is no error";
  run = zemtool({"--db", "catalogue.sqlite", "find", "--regex", "a("});
  EXPECT_EQ(run.status, 2);
  // The pattern has two characters, and the parenthesis is missed at the place after them, hence
  // 3.
  EXPECT_EQ(run.err, "zemtool: find: --regex 'a(': missing closing parenthesis (at character 3)\n");
}

// What a scan read and passed over is named with --verbose, in path order and with the
// reason, files named like the keyboard's that hold something else among them, inside images
// too; a file that could not be read makes the status 1 until it can be.
TEST_F(ZemtoolTest, ScanNamesWhatItPassedOverAndSaysWhenFilesCouldNotBeRead) {
  fs::create_directory("coll");
  putFile("coll/LEAD.A1V", fixtures::voiceFileBytes(lead));
  // BAD.A1S is named like a song file and notes.txt is not, though both hold the same text, so the
  // two reasons can be told apart.
  putFile("coll/BAD.A1S", Bytes{'h', 'i', '\n'});
  putFile("coll/notes.txt", Bytes{'h', 'i', '\n'});
  const fixtures::FloppyEntry entries[] = {
      {"", "OK.A1V", u"", fixtures::voiceFileBytes(lead), false},
      {"", "JUNK.A1V", u"", Bytes(300, 7), false},
  };
  putFile("coll/DSKA0000.IMG", fixtures::buildFloppy(fixtures::kFloppy1440K, entries));
  // Starts as a good voice file and ends one byte over the limit, so its size is the only reason
  // to leave it unread.
  Bytes big = fixtures::voiceFileBytes(lead);
  big.resize(kLargestFileSize + 1);
  putFile("coll/BIG.A1V", big);

  ToolRun run = zemtool({"--db", "c.sqlite", "scan", "coll", "--verbose"});
  // BIG.A1V alone causes the 1: the files passed over are still there when a later scan returns 0.
  // The 256 voices in the summary are the 128 of LEAD.A1V and the 128 of OK.A1V in the image.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  const std::string coll = fs::absolute("coll").lexically_normal().string();
  EXPECT_EQ(run.out,
            coll + "/BAD.A1S: named like a voice, song or all file, but holds none\n" +  //
                coll + "/BIG.A1V: larger than any file of the keyboard's\n" +            //
                coll +
                "/DSKA0000.IMG/JUNK.A1V: named like a voice, song or all file, but holds "
                "none\n" +
                coll + "/notes.txt: neither a voice, song or all file nor a disk image\n" +
                "2 files, 1 images, 256 voices: 3 new, 0 changed, 0 gone, 1 unreadable\n");
  // The unreadable file is read again, and still is not; --quiet says nothing of it.
  run = zemtool({"--db", "c.sqlite", "scan", "coll", "--quiet"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out + run.err, "");
  fs::remove("coll/BIG.A1V");
  run = zemtool({"--db", "c.sqlite", "scan", "coll"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(", 0 unreadable\n")) << run.out;
  run = zemtool({"--db", "c.sqlite", "scan", "coll", "--quiet", "--verbose"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "zemtool: scan: --verbose and --quiet cannot be given together (try zemtool scan "
            "--help)\n");
}

// "-" is standard input, for list's file and for build's list of picks.
TEST_F(ZemtoolTest, ListAndFromReadStandardInput) {
  const Bytes songBytes = fixtures::songFileBytes(song, 5);
  // Built from two iterators, the string keeps zero bytes, at which a C string would end.
  const std::string songText(songBytes.begin(), songBytes.end());
  const ToolRun piped = zemtool({"list", "-", "--csv"}, songText);
  EXPECT_EQ(piped.status, 0) << piped.err;
  std::string named = zemtool({"list", "SONG.A1S", "--csv"}).out;
  // The two listings may differ only in the file column. Each ,SONG.A1S, of 10 characters is
  // turned into ,-, to get the text expected for standard input.
  for (std::size_t at = named.find(",SONG.A1S,"); at != std::string::npos;
       at = named.find(",SONG.A1S,", at)) {
    named.replace(at, 10, ",-,");
  }
  EXPECT_EQ(piped.out, named);
  const ToolRun text = zemtool({"list", "-"}, songText);
  EXPECT_TRUE(text.out.starts_with("File: -\n\n  1 Init S1")) << text.out;

  ToolRun run = zemtool({"list", "-"}, "hi\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zemtool: standard input: not a voice, song or all file\n");
  run = zemtool({"list", "-"}, std::string(kLargestFileSize + 1, 'x'));
  EXPECT_EQ(run.err, "zemtool: standard input: larger than any file of the keyboard's\n");

  // The command-line pick comes first, then the two of the list; the CR before the line feed and
  // the blank line between them are passed over.
  run = zemtool({"build", "OUT.A1V", "LEAD.A1V:1", "--from", "-"}, "SONG.A1S:4\r\n\nLEAD.A1V:2\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileBytes("OUT.A1V"),
            fixtures::voiceFileBytes(
                builtFile(lead, {lead.set.voices[0], song.voices[3], lead.set.voices[1]})));
}

// Names on the command line are found as the librarian finds typed ones: as they are, else
// without regard to case, disk images and the names inside them alike.
TEST_F(ZemtoolTest, FileNamesAreMatchedAsTheLibrarianMatchesThem) {
  fs::create_directory("disks");
  const fixtures::FloppyEntry entries[] = {
      {"", "SUB", u"", {}, true},
      {"SUB", "DEEP.A1V", u"", fixtures::voiceFileBytes(elements), false},
  };
  putFile("disks/DSKA0001.IMG", fixtures::buildFloppy(fixtures::kFloppy1440K, entries));
  const std::string deep = zemtool({"list", "disks/DSKA0001.IMG/SUB/DEEP.A1V"}).out;
  ASSERT_TRUE(deep.starts_with("File: disks/DSKA0001.IMG/SUB/DEEP.A1V\n")) << deep;
  // Cuts off the first line, which repeats the name as it was typed, so listings asked for under
  // different spellings can be compared. Text without a line end would make substr throw.
  const auto body = [](const std::string& text) { return text.substr(text.find('\n')); };
  for (const char* typed : {"disks/dska0001.img/sub/lead.a1v", "DISKS/DSKA0001.img/sub/deep.a1v"}) {
    SCOPED_TRACE(typed);
    const ToolRun run = zemtool({"list", typed});
    // The image is found in spite of its case, but it holds no LEAD.A1V, and the file of that name
    // in the working folder must not be listed in its place.
    if (std::string_view(typed).find("lead") != std::string_view::npos) {
      EXPECT_EQ(run.status, 2) << "no such file inside the image";
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(body(run.out), body(deep));
  }
  // Only LEAD.A1V exists so far, so lead.a1v finds it by ignoring case.
  EXPECT_EQ(body(zemtool({"list", "lead.a1v"}).out), body(zemtool({"list", "LEAD.A1V"}).out));
  // An exact name wins over one that differs in case.
  putFile("lead.a1v", fixtures::voiceFileBytes(elements));
  // This needs a file system where lead.a1v and LEAD.A1V are two files; on one that ignores case,
  // the first contents would have been overwritten.
  EXPECT_EQ(body(zemtool({"list", "lead.a1v"}).out), body(zemtool({"list", "ELEM.A1V"}).out));
  // Lead.A1V fits neither file exactly. Of the two that match without regard to case, LEAD.A1V is
  // the expected one.
  EXPECT_EQ(body(zemtool({"list", "LEAD.A1V"}).out), body(zemtool({"list", "Lead.A1V"}).out));
  // A new file's name is taken as given: build writes it so.
  EXPECT_EQ(zemtool({"build", "disks/dska0001.img/sub/new.a1v", "lead.A1V:1"}).status, 0);
  EXPECT_EQ(zemtool({"list", "disks/DSKA0001.IMG/SUB/NEW.A1V"}).status, 0);
}

// The voice with the first `count` of its sound bytes changed.
VoiceRecord nearCopy(VoiceRecord voice, std::size_t count, std::string_view name) {
  // An XOR with a nonzero value changes the byte for certain, so exactly count bytes differ. They
  // lie 7 apart from the start of the sound, and a smaller count changes a subset of the same
  // bytes: copies made with 2 and 10 are 8 apart from each other. The count must keep the last
  // place inside the record.
  for (std::size_t i = 0; i < count; ++i) voice[kSoundStart + i * 7] ^= 0x3C;
  setVoiceName(voice, name);
  return voice;
}

// NEAR.A1V holds LEAD.A1V's voice 3 with 2 and with 10 bytes changed, and its exact sound
// under another name; ELEM.A1V's voice 9 has a copy 4 bytes away in it.
class NearCopiesToolTest : public ZemtoolTest {
 protected:
  // Runs after the base constructor has written its files, so the scan takes in those and
  // NEAR.A1V. The scan must come last, as a file written after it is not in the catalogue.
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
    // Reduces the absolute paths of the catalogue to bare names, so expectations do not depend on
    // where the working folder lies. Output that is not JSON, such as none at all, makes parse
    // throw.
    std::vector<std::tuple<std::string, int, int>> voices;
    for (const auto& voice : nlohmann::json::parse(run.out)) {
      voices.emplace_back(fs::path(voice.at("file").get<std::string>()).filename().string(),
                          voice.at("position").get<int>(), voice.at("diff").get<int>());
    }
    return voices;
  }

  static ToolRun tool(std::vector<std::string> arguments) {
    // Puts --db before the subcommand, where it is accepted for find, similar and dups alike.
    arguments.insert(arguments.begin(), {"--db", "catalogue.sqlite"});
    return zemtool(arguments);
  }
};

TEST_F(NearCopiesToolTest, SimilarListsTheVoicesWithinTheLimitNearestFirst) {
  using Listed = std::vector<std::tuple<std::string, int, int>>;
  // The picked voice itself is left out, its exact copy shown with Diff 0.
  EXPECT_EQ(listed(tool({"similar", "LEAD.A1V:3", "--json"})),
            (Listed{{"NEAR.A1V", 3, 0}, {"NEAR.A1V", 1, 2}}));
  // The limit is inclusive, as the voice 10 bytes off is let in at 10. The call above shows that
  // the default takes a difference of 2 but not one of 10.
  EXPECT_EQ(listed(tool({"similar", "LEAD.A1V:3", "--max-diff", "10", "--json"})),
            (Listed{{"NEAR.A1V", 3, 0}, {"NEAR.A1V", 1, 2}, {"NEAR.A1V", 2, 10}}));
  // The cut by --limit comes after the ordering by difference, so the nearest voice is the one
  // kept.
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
  // SONG.A1S:1 is itself in the catalogue, but the picked voice does not count as a hit.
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
  // Numbers go to groups, not voices: entries 0 and 1 are group 1, entries 2 to 4 group 2.
  EXPECT_EQ(groups.at(0).at("group"), 1);
  EXPECT_EQ(groups.at(2).at("group"), 2);
  // The 8 counts the bytes changed in the second voice beyond the two it shares with the first.
  // With --in, LEAD.A1V's voice 3 is not there to lead. Members follow by position, not by
  // difference.
  EXPECT_EQ(listed(tool({"dups", "--near", "8", "--json", "--in", "NEAR.A1V"})),
            (Listed{{"NEAR.A1V", 1, 0}, {"NEAR.A1V", 2, 8}, {"NEAR.A1V", 3, 2}}));
  // LEAD.A1V's voice 3 and its exact copy are still within 1 of each other, yet status 1 is
  // expected: voices that share one sound do not by themselves make a near group.
  EXPECT_EQ(tool({"dups", "--near", "1"}).status, 1);
  EXPECT_EQ(tool({"dups", "--near", "8", "--category", "Or"}).status, 1);
}

// NEAR.A1V changed since the scan in its first voice: that voice's sound, held nowhere else, is
// not compared, and one line says so; the file's other voices still hold their sounds.
TEST_F(NearCopiesToolTest, ASoundWhoseFileChangedSinceTheScanIsCountedOnOneLine) {
  using Listed = std::vector<std::tuple<std::string, int, int>>;
  Bytes changed = fileBytes("NEAR.A1V");
  // Flips one byte in the first voice's sound after the scan has recorded it. nearCopy leaves this
  // byte alone, as it touches offsets 0, 7, 14 and so on, so the change undoes none of its work.
  changed[voice_file::kRecords.offset + kSoundStart + 1] ^= 0xFF;
  putFile("NEAR.A1V", changed);
  const std::string line =
      "zemtool: 1 sound not compared: its files changed or are gone since the scan (zemtool "
      "scan brings the catalogue up to date)\n";
  for (const char* limit : {"8", "10"}) {
    const ToolRun similar = tool({"similar", "LEAD.A1V:3", "--max-diff", limit, "--json"});
    EXPECT_EQ(similar.status, 0);
    EXPECT_EQ(similar.err, line);
    // At 8 only the exact copy is left; the voice 10 bytes off joins at 10, read from the same
    // changed file.
    Listed expected = {{"NEAR.A1V", 3, 0}};
    // std::string makes this a comparison of text; two char pointers would be compared by address.
    if (limit == std::string("10")) expected.emplace_back("NEAR.A1V", 2, 10);
    EXPECT_EQ(listed(similar), expected) << limit;
  }
  const ToolRun dups = tool({"dups", "--near", "8", "--json"});
  EXPECT_EQ(dups.status, 0);
  EXPECT_EQ(dups.err, line);
  // With the voice 2 bytes off out of the comparison, LEAD.A1V's voice 3 has only its exact copy
  // within 8, and the whole group goes.
  EXPECT_EQ(listed(dups), (Listed{{"ELEM.A1V", 9, 0}, {"NEAR.A1V", 4, 4}}));
}

// A bad limit or pick: one line, status 2, nothing on standard output, the catalogue as it was.
TEST_F(NearCopiesToolTest, BadLimitsAndPicksAreOneLineWithStatusTwo) {
  Bytes cut = fixtures::voiceFileBytes(lead);
  // 3000 bytes reach past the first voice, which ends at 2432, yet CUT.A1V:1 must be refused: a
  // file cut short in its voices is not used even for a voice that is whole.
  cut.resize(3000);
  putFile("CUT.A1V", cut);
  // Taken after the scan in SetUp, for the comparison at the end: a refused similar or dups must
  // not change one byte of the catalogue.
  const Bytes catalogue = fileBytes("catalogue.sqlite");
  // Both commands take limits from 1 to 32, so 0 and 33 are the nearest values outside. Limits are
  // reported under the command's name, bad picks under the pick, the file or the catalogue.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"similar", "LEAD.A1V:3", "--max-diff", "0"},
       "similar: --max-diff: '0' is not a number from 1 to 32 (try zemtool similar --help)"},
      {{"similar", "LEAD.A1V:3", "--max-diff", "33"},
       "similar: --max-diff: '33' is not a number from 1 to 32 (try zemtool similar --help)"},
      {{"similar", "LEAD.A1V:3", "--max-diff", "few"},
       "similar: --max-diff: 'few' is not a number from 1 to 32 (try zemtool similar --help)"},
      {{"dups", "--near", "0"},
       "dups: --near: '0' is not a number from 1 to 32 (try zemtool dups --help)"},
      {{"dups", "--near", "33"},
       "dups: --near: '33' is not a number from 1 to 32 (try zemtool dups --help)"},
      {{"dups", "--near", "x"},
       "dups: --near: 'x' is not a number from 1 to 32 (try zemtool dups --help)"},
      {{"dups", "--near", "2", "--sound"},
       "dups: --sound and --near cannot be given together (try zemtool dups --help)"},
      {{"similar"}, "similar: PICK is missing (try zemtool similar --help)"},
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
