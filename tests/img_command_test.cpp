/*
 * Runs the img commands on a small folder of disk images and compares output, error text and exit
 * status to the letter, then looks at the folder itself. GoogleTest builds a new fixture for each
 * test, so a test may rename, overwrite or remove files in "stick" without disturbing the next.
 * Paths are relative, so the current folder matters: list, check, renumber and new are given their
 * paths, while swap and move get only slot numbers and act on the folder they run in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/test_files.h"
#include "support/zemtool_run.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

// zemtool img as the user runs it: what it prints, its exit status, and the folder after it.
namespace zem {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::putFile;
using test::ToolRun;
using test::zemtool;
using Bytes = std::vector<std::uint8_t>;

// An empty list gives a formatted disk without files, which the listing shows with 730112 bytes
// free.
Bytes floppy(const std::vector<fixtures::FloppyEntry>& entries) {
  return fixtures::buildFloppy(fixtures::kFloppy720K, entries);
}

class ImgCommandTest : public ::testing::Test {
 protected:
  // Slot 0 with a voice file, slot 4 damaged, slot 5 a folder, and an image named otherwise.
  ImgCommandTest() {
    fs::create_directory("stick");
    const Bytes voices = fixtures::voiceFileBytes(fixtures::makeVoiceFile("L", 1, false));
    putFile("stick/DSKA0000.IMG", floppy({{"", "LEAD.A1V", {}, voices, false}}));
    Bytes damaged = floppy({{"", "LEAD.A1V", {}, voices, false}});
    // Points the FAT entry of cluster 10 back to 5, so following LEAD.A1V goes 5, 6 and on to 10,
    // then 5 again without end. The clusters stay marked as used, which is why the listing shows
    // the same 693248 bytes free as for the sound copy in slot 0, but no voices.
    fixtures::setFatEntry(damaged, *readBootSector(damaged), 10, 5);
    putFile("stick/DSKA0004.IMG", damaged);
    // The name fits a slot but a folder cannot be read as an image, so it takes slot 5 in the
    // listing and makes renumber refuse.
    fs::create_directory("stick/DSKA0005.IMG");
    putFile("stick/OLD.IMG", floppy({}));
  }

  // As a member it is constructed before the constructor's body runs, so the relative paths used
  // there already refer to its folder.
  test::ScopedWorkDir dir;
};

// The table is compared whole, column widths included. Damaged images are part of the answer here
// and leave the status at 0, whereas img check gives 1 for the same folder.
TEST_F(ImgCommandTest, ListShowsEverySlotTheGapsAndTheOtherImages) {
  const ToolRun table = zemtool({"img", "list", "stick"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(
      table.out,
      "Slot  File                         Size  Label  Files     Voices    Free  Check\n"
      "   0  DSKA0000.IMG                 720K         LEAD.A1V     128  693248  ok\n"
      "      gap: slots 1 to 3 are empty\n"
      "   4  DSKA0004.IMG                 720K                        0  693248  "
      "LEAD.A1V: unreadable, cluster chain loops at cluster 5\n"
      "   5  DSKA0005.IMG                                                        not an image\n"
      "      OLD.IMG                      720K                        0  730112  ok\n");
  const ToolRun json = zemtool({"img", "list", "stick", "--json"});
  const nlohmann::json rows = nlohmann::json::parse(json.out);
  // Slot 0, the gap, slot 4, slot 5 and OLD.IMG: a gap counts as a row of its own, with its text
  // in "file" and null elsewhere.
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(rows[0]["slot"], 0);
  EXPECT_EQ(rows[0]["voices"], 128);
  EXPECT_EQ(rows[1], nlohmann::json({{"slot", nullptr},
                                     {"file", "gap: slots 1 to 3 are empty"},
                                     {"size", nullptr},
                                     {"label", nullptr},
                                     {"files", nullptr},
                                     {"voices", nullptr},
                                     {"free", nullptr},
                                     {"check", nullptr}}));
  EXPECT_TRUE(rows[4]["slot"].is_null());
  const ToolRun csv = zemtool({"img", "list", "stick", "--csv"});
  // CSV lines end in CR LF; cutting at the LF leaves the CR in the compared text.
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "slot,file,size,label,files,voices,free,check\r");
}

// A short name holds the disk's own bytes, which need not be UTF-8: the rows show them as
// every path is shown, and the JSON form stays JSON.
TEST_F(ImgCommandTest, NamesOfAnyBytesInAnImageAreShownEscaped) {
  const Bytes voices = fixtures::voiceFileBytes(fixtures::makeVoiceFile("N", 2, false));
  Bytes image = floppy({{"", "\x82T\xE9.A1V", {}, voices, false}});
  putFile("stick/DSKA0001.IMG", image);
  const ToolRun json = zemtool({"img", "list", "stick", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)[1]["files"].get<std::string>(), "\\x82T\\xe9.A1V");
  // Marks cluster 3 as free while cluster 2 still leads to it, so the chain breaks at its second
  // cluster. The problem line must escape the name just as the listing does.
  fixtures::setFatEntry(image, *readBootSector(image), 3, 0);
  putFile("stick/DSKA0001.IMG", image);
  EXPECT_EQ(zemtool({"img", "check", "stick/DSKA0001.IMG"}).out,
            "stick/DSKA0001.IMG: \\x82T\\xe9.A1V: unreadable, cluster chain reaches a free "
            "cluster at cluster 3\n");
}

// Status 0 means no problems and no output, 1 means problems were found and told on standard
// output, and 2 means a path could not be read, told on standard error. In the folder case the
// sound images go unmentioned.
TEST_F(ImgCommandTest, CheckTellsOneLineAProblemWithItsStatus) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"img", "check", "stick/DSKA0000.IMG", "stick/OLD.IMG"}, 0, "", ""},
      {{"img", "check", "stick"},
       1,
       "stick/DSKA0004.IMG: LEAD.A1V: unreadable, cluster chain loops at cluster 5\n"
       "stick/DSKA0005.IMG: not an image\n",
       ""},
      {{"img", "check", "stick/DSKA0000.IMG", "stick/DSKA0009.IMG"},
       2,
       "",
       "zemtool: stick/DSKA0009.IMG: No such file or directory\n"},
  };
  // Checking a damaged image must leave its bytes alone.
  const Bytes before = fileBytes("stick/DSKA0004.IMG");
  for (const auto& c : cases) {
    const ToolRun run = zemtool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.back();
    EXPECT_EQ(run.out, c.out) << c.arguments.back();
    EXPECT_EQ(run.err, c.err) << c.arguments.back();
  }
  EXPECT_EQ(fileBytes("stick/DSKA0004.IMG"), before);
}

// The move case runs beside stick, not in it, so slot 4 is empty there although stick has a
// DSKA0004.IMG. The last two cases fail on the arguments themselves, and their messages therefore
// point to the command's help.
TEST_F(ImgCommandTest, RefusalsAreOneLineWithStatusTwoAndChangeNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"img", "renumber", "stick"},
       "zemtool: DSKA0005.IMG: not an image; renumber moves only images\n"},
      {{"img", "move", "4", "5"}, "zemtool: DSKA0004.IMG: slot 4 is empty\n"},
      {{"img", "new", "stick", "--slot", "0"}, "zemtool: DSKA0000.IMG: slot 0 is taken\n"},
      {{"img", "new", "stick", "--size", "2.88M"},
       "zemtool: img new: --size: not 720K or 1.44M (try zemtool img new --help)\n"},
      {{"img", "swap", "4", "10000"},
       "zemtool: img swap: B: '10000' is not a number from 0 to 9999 (try zemtool img swap "
       "--help)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = zemtool(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments[1];
    EXPECT_EQ(run.out, "") << c.arguments[1];
    EXPECT_EQ(run.err, c.err) << c.arguments[1];
  }
  EXPECT_TRUE(fs::is_directory("stick/DSKA0005.IMG"));
  // The four entries the fixture made: a refused new leaves no extra file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("stick"), fs::directory_iterator()), 4);
}

TEST_F(ImgCommandTest, RenumberMoveAndSwapTellTheirPlan) {
  // With the folder in slot 5 renumber would refuse, as the test of refusals shows.
  fs::remove("stick/DSKA0005.IMG");
  EXPECT_EQ(zemtool({"img", "renumber", "stick", "--dry-run"}).out,
            "DSKA0004.IMG -> DSKA0001.IMG\n");
  EXPECT_TRUE(fs::exists("stick/DSKA0004.IMG"));
  EXPECT_EQ(zemtool({"img", "renumber", "stick"}).out, "DSKA0004.IMG -> DSKA0001.IMG\n");
  // Taken after the renumbering, so first is the sound image and second the damaged one. The swap
  // puts first into slot 1 and the move carries it on to slot 7, so slot 0 must end with second.
  const Bytes first = fileBytes("stick/DSKA0000.IMG");
  const Bytes second = fileBytes("stick/DSKA0001.IMG");
  fs::current_path("stick");
  EXPECT_EQ(zemtool({"img", "swap", "0", "1"}).out, "DSKA0000.IMG <-> DSKA0001.IMG\n");
  EXPECT_EQ(zemtool({"img", "move", "1", "7"}).out, "DSKA0001.IMG -> DSKA0007.IMG\n");
  EXPECT_EQ(fileBytes("DSKA0000.IMG"), second);
  EXPECT_EQ(fileBytes("DSKA0007.IMG"), first);
  EXPECT_FALSE(fs::exists(".zembrava-slots.plan"));
}

}  // namespace
}  // namespace zem
