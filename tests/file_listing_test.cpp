/*
 * Checks the wildcard matcher by itself and then the directory listing built on such patterns,
 * using real files in a scratch folder. The fixture clears the screen before each listing, passes
 * the first and last rows for the names, and returns an error code that is empty when something
 * was shown. The tests then compare rows of 80 characters with names set in columns of 16,
 * followed by the row with the free space.
 */
#include "commands/file_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/session.h"
#include "text/wildcard.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

// An 80-column row holding the names at columns 1, 17, 33, ...
std::string namesRow(const std::vector<std::string>& names) {
  std::string row;
  for (const std::string& name : names) {
    // Moves on to the next multiple of 16 and leaves at least one blank: a 9-character name is
    // followed at offset 16, a 38-character one at offset 48.
    row.resize(row.size() == 0 ? 0 : (row.size() / 16 + 1) * 16, ' ');
    row += name;
  }
  row.resize(Screen::kColumns, ' ');
  return row;
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// A question mark stands for exactly one character, so "*.a1?" refuses both X.A1 and X.A1VV, while
// a star may stand for none and "*.a1*" takes X.A1. The whole name must match: "A*B*C" refuses
// AXXBYY because nothing supplies the final C.
constexpr MatchCase kMatchCases[] = {
    {"*.a1?", "MYBANK.A1V", true}, {"*.A1?", "mybank.a1v", true},
    {"*.a1?", "X.A1", false},      {"*.a1?", "X.A1VV", false},
    {"*.a1*", "SONG1.A1S", true},  {"*.a1*", "X.A1", true},
    {"*.a1*", "NOTES.TXT", false}, {"?B*", "AB.C", true},
    {"?B*", "B", false},           {"*", "", true},
    {"A*B*C", "AXXBYYC", true},    {"A*B*C", "AXXBYY", false},
    {"*X", "XYX", true},           {"*X", "XY", false},
    {"W?.A1V", "W5.A1V", true},    {"W?.A1V", "W55.A1V", false},
    {"?.A1V", "\x82.a1v", true},   {"", "A", false},
};

TEST(WildcardMatch, StarQuestionMarkAndCase) {
  for (const MatchCase& c : kMatchCases) {
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

class DirectoryListingTest : public ::testing::Test {
 protected:
  ScopedWorkDir dir;
  CommandHarness h;

  // The number is padded to three digits so that sorted order is also numeric order, for up to
  // 1000 files.
  void makeFiles(int count, const std::string& suffix) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d", i);
      touch(name + suffix);
    }
  }
  /// Whether the listing was shown.
  bool list(std::string_view pattern, int first, int last) { return !why(pattern, first, last); }
  /// Why nothing was shown; none when the listing was.
  std::error_code why(std::string_view pattern, int first, int last) {
    // Clears what an earlier listing left, since one test may list several times and compares
    // whole rows.
    h.console.setWholeScreenWindow();
    h.console.clearScreen();
    return showDirectoryListing(h.console, pattern, first, last);
  }
};

TEST_F(DirectoryListingTest, MatchingNamesSortedInColumnsThenFreeSpace) {
  for (const char* name : {"zeta.a1v", "Alpha.A1V", "beta.A1S", "song.txt", "NOEXT", "w5.a1"}) {
    touch(name);
  }
  // A folder that matches is listed too, in brackets, but sorted by its bare name: [kits.a1d]
  // stands between beta.A1S and w5.a1.
  fs::create_directory("kits.a1d");
  h.console.setColours(Colour::Pink, Colour::Black);
  ASSERT_TRUE(list("*.a1*", 2, 30));
  EXPECT_EQ(h.row(1), std::string(80, ' '));
  EXPECT_EQ(h.row(2), namesRow({"Alpha.A1V", "beta.A1S", "[kits.a1d]", "w5.a1", "zeta.a1v"}));
  EXPECT_EQ(h.screen().fg(2, 1), 12);
  // Column 65 is the start of the fifth name, 4 * 16 + 1.
  EXPECT_EQ(h.screen().fg(2, 65), 12);
  const std::string free = h.row(3);
  EXPECT_NE(free.find(" bytes free"), std::string::npos) << free;
  EXPECT_EQ(std::to_string(fs::space(".").available).substr(0, 3),
            free.substr(3, 3));  // the rest may move while the test runs
  EXPECT_EQ(h.screen().cursorRow(), 4);
  EXPECT_EQ(h.screen().cursorColumn(), 1);
}

TEST_F(DirectoryListingTest, FolderPartFoundWithoutRegardToCase) {
  fs::create_directories("W5.dir/deeper");
  touch("W5.dir/mybank.a1v");
  touch("W5.dir/deeper/other.a1v");
  touch("top.a1v");
  ASSERT_TRUE(list("w5.DIR/*.A1V", 1, 22));
  EXPECT_EQ(h.row(1), namesRow({"mybank.a1v"}));
  // A pattern that ends at the folder lists everything in it, subfolders included.
  ASSERT_TRUE(list("W5.DIR/", 1, 22));
  EXPECT_EQ(h.row(1), namesRow({"[deeper]", "mybank.a1v"}));
  // The heading gives the folder as the disk spells it, not as typed.
  EXPECT_NE(directoryHeading("w5.dir/*.a1v").find((dir.path() / "W5.dir").string()),
            std::string::npos)
      << directoryHeading("w5.dir/*.a1v");
  EXPECT_EQ(directoryHeading("*.a1?"), " Directory of " + fs::current_path().string());
}

TEST_F(DirectoryListingTest, QuestionMarkIsOneCharacterAsShown) {
  touch("\xc3\xa9.a1v");  // two bytes on disk, one character on the screen
  touch("ab.a1v");
  ASSERT_TRUE(list("?.A1V", 1, 22));
  // The two UTF-8 bytes become the single code page 437 byte 0x82, so one question mark covers
  // them; ab.a1v has two characters there and is left out.
  EXPECT_EQ(h.row(1), namesRow({"\x82.a1v"}));
}

TEST_F(DirectoryListingTest, MoreThanFitLastRowCountsTheRest) {
  makeFiles(23, ".A1V");
  // Three rows hold 15 names, too few for 23. The last row then gives up its names for the count,
  // so two rows show 10 and 13 remain.
  ASSERT_TRUE(list("*.a1?", 2, 4));
  EXPECT_EQ(h.row(2), namesRow({"F000.A1V", "F001.A1V", "F002.A1V", "F003.A1V", "F004.A1V"}));
  EXPECT_EQ(h.row(3), namesRow({"F005.A1V", "F006.A1V", "F007.A1V", "F008.A1V", "F009.A1V"}));
  EXPECT_EQ(h.row(4), namesRow({"... and 13 more not shown"}));
  EXPECT_NE(h.row(5).find("bytes free"), std::string::npos);
}

TEST_F(DirectoryListingTest, ExactlyFullRowsNeedNoCount) {
  // Five names on each of three rows fit exactly, so the last row keeps its names.
  makeFiles(15, ".A1V");
  ASSERT_TRUE(list("*.a1?", 2, 4));
  EXPECT_EQ(h.row(4), namesRow({"F010.A1V", "F011.A1V", "F012.A1V", "F013.A1V", "F014.A1V"}));
  EXPECT_NE(h.row(5).find("bytes free"), std::string::npos);
}

TEST_F(DirectoryListingTest, LongNameTakesTheColumnsItNeeds) {
  const std::string longName = "a-rather-long-name-of-a-voice-file.a1v";  // 38: three columns
  touch(longName);
  touch("b.a1v");
  touch("c.a1v");
  touch("d.a1v");
  // The long name takes 48 of the 80 columns, which leaves room for b and c at columns 49 and 65;
  // d moves to the next row.
  ASSERT_TRUE(list("*.a1v", 1, 22));
  EXPECT_EQ(h.row(1), namesRow({longName, "b.a1v", "c.a1v"}));
  EXPECT_EQ(h.screen().text(1, 49, 5), "b.a1v");
  EXPECT_EQ(h.row(2), namesRow({"d.a1v"}));
}

TEST_F(DirectoryListingTest, NothingMatchingOrNoFolderShowsNothing) {
  touch("notes.txt");
  // A folder that exists but holds no match gives the same error as a folder that does not exist;
  // a file used as a folder gives its own.
  EXPECT_EQ(why("*.a1?", 2, 30), std::errc::no_such_file_or_directory);
  EXPECT_EQ(why("missing/*.a1?", 2, 30), std::errc::no_such_file_or_directory);
  EXPECT_EQ(why("notes.txt/*", 2, 30), std::errc::not_a_directory);
  for (int r = 1; r <= 43; ++r) ASSERT_EQ(h.row(r), std::string(80, ' ')) << r;
}

}  // namespace
}  // namespace zem::test
