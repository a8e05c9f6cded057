/*
 * Runs the directory command on scripted keys in a scratch folder and compares whole rows of the
 * 80-column screen. A run ends as Waiting when the script has no key left for the command, so
 * tests that inspect a question or a pause leave its key out, and tests that want the command to
 * finish supply it.
 */
#include "commands/directory_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/session.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete before a
// command looks for it.
void touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

class DirectoryCommandTest : public ::testing::Test {
 protected:
  // Declared before the harness, so the folder is entered first and left last.
  ScopedWorkDir dir;
  CommandHarness h;
};

TEST_F(DirectoryCommandTest, QuestionInTheTextWindow) {
  EXPECT_EQ(h.run(directoryCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37).substr(0, 48), "                          View Current Directory");
  EXPECT_EQ(h.row(38), std::string(80, ' '));
  EXPECT_EQ(h.row(39),
            "          Enter search string or path (Example: *.a1*)? ? " + std::string(22, ' '));
  // Columns count from 1: ten spaces and 48 characters of question fill columns 1 to 58, which
  // puts the cursor on 59.
  EXPECT_EQ(h.screen().cursorColumn(), 59);
}

TEST_F(DirectoryCommandTest, EmptyAnswerListsDefaultPatternOverTheHeading) {
  touch("mybank.A1V");
  touch("song1.a1s");
  touch("all.a1");  // "?" wants one character
  touch("notes.txt");
  h.keys.pressEnter();
  h.keys.pressOther();
  EXPECT_EQ(h.run(directoryCommand), Outcome::Returned);
  const std::string heading = " Directory of " + fs::current_path().string();
  // The pattern is padded to 20 columns and covers the start of the heading, so the heading can be
  // compared only from its 21st character on.
  EXPECT_EQ(h.row(1).substr(0, 20), "*.a1?" + std::string(15, ' '));
  EXPECT_EQ(h.row(1).substr(20, heading.size() - 20), heading.substr(20));
  EXPECT_EQ(h.row(2).substr(0, 32), "mybank.A1V      song1.a1s       ");
  EXPECT_EQ(h.row(2).substr(32), std::string(48, ' '));
  EXPECT_NE(h.row(3).find("bytes free"), std::string::npos);
  EXPECT_EQ(h.screen().windowTop(), 1);
  EXPECT_EQ(h.screen().windowBottom(), 43);
}

TEST_F(DirectoryCommandTest, PauseOnRow24NeverCoversAName) {
  // Names take 16 columns, five to a row. Rows 2 to 21 therefore hold 100 names, V099 starts at
  // offset 4 * 16 = 64 of the last one, and 20 of the 120 remain.
  for (int i = 0; i < 120; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "V%03d.A1V", i);
    touch(name);
  }
  h.keys.typeLine("*.A1V");
  EXPECT_EQ(h.run(directoryCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(1).substr(0, 20), "*.A1V" + std::string(15, ' '));
  EXPECT_EQ(h.row(2).substr(0, 8), "V000.A1V");
  EXPECT_EQ(h.row(21).substr(64, 8), "V099.A1V");
  EXPECT_EQ(h.row(22).substr(0, 27), "... and 20 more not shown  ");
  EXPECT_NE(h.row(23).find("bytes free"), std::string::npos);
  EXPECT_EQ(h.row(24),
            std::string(25, ' ') + "Press Any Key to Continue..." + std::string(27, ' '));
}

TEST_F(DirectoryCommandTest, FolderAndWildcardsTyped) {
  fs::create_directory("Banks");
  touch("Banks/w5.a1v");
  touch("Banks/w7.A1V");
  touch("Banks/w77.a1v");
  // The folder is typed in another case than on disk and is still found. "W?" takes exactly one
  // character after the w, which rules out w77.
  h.keys.typeLine("banks/W?.a1v");
  EXPECT_EQ(h.run(directoryCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(2).substr(0, 32), "w5.a1v          w7.A1V          ");
  EXPECT_EQ(h.row(2).substr(32), std::string(48, ' '));
}

TEST_F(DirectoryCommandTest, NothingMatchingOrNoFolderIsFileNotFound) {
  touch("notes.txt");
  for (const char* pattern : {"*.a1?", "nowhere/*.a1v"}) {
    CommandHarness run;
    // Without this key the run would stop at the pause as Waiting and never reach Abandoned.
    run.keys.typeLine(pattern);
    run.keys.pressOther();
    EXPECT_EQ(run.run(directoryCommand), Outcome::Abandoned) << pattern;
    EXPECT_EQ(run.row(2), std::string(80, ' ')) << pattern;
    EXPECT_EQ(run.row(3).substr(0, 46), std::string(31, ' ') + "File Not Found!") << pattern;
  }
}

}  // namespace
}  // namespace zem::test
