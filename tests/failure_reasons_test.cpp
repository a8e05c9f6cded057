// Why a file failed, on row 43 below the report: the name as typed and the system's reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/directory_command.h"
#include "commands/file_commands.h"
#include "support/session.h"
#include "system/file_errors.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using test::CommandHarness;
using test::Outcome;
using test::rowWith;

TEST(FailureReason, NameAndReasonInOneLine) {
  // 20 characters of folders, 60 of x and 9 of file name make 89, too long for a row by itself.
  // The expected line is 3 dots, the last 50 characters and 27 of colon, space and reason: exactly
  // 80.
  const std::string longName = "/a/very/long/folder/" + std::string(60, 'x') + "/BANK.A1V";
  const struct {
    std::string name;
    std::error_code error;
    std::string line;
  } cases[] = {
      {"MYBANK.A1V", std::make_error_code(std::errc::no_such_file_or_directory),
       "MYBANK.A1V: No such file or directory"},
      {"X.A1V", std::make_error_code(std::errc::permission_denied), "X.A1V: Permission denied"},
      {"X.A1V", notRegularFileError(), "X.A1V: not a regular file"},
      // An empty answer names nothing.
      {"", std::make_error_code(std::errc::no_such_file_or_directory), "No such file or directory"},
      // A long name gives way at its front, so that the reason stays.
      {longName, std::make_error_code(std::errc::no_such_file_or_directory),
       "..." + longName.substr(longName.size() - 50) + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureReason(c.name, c.error), c.line);
    // The line has to fit in one row of the screen, however long the name is.
    EXPECT_LE(failureReason(c.name, c.error).size(), 80u);
  }
}

void touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

class FailureReasonsTest : public ::testing::Test {
 protected:
  // Reads the fixture's own harness, so it serves only tests that run their command on h. The
  // colour is looked at in the first column, where the reason begins.
  void expectReason(const std::string& reason) {
    EXPECT_EQ(h.row(43), rowWith(1, reason));
    EXPECT_EQ(h.screen().fg(43, 1), static_cast<int>(Colour::Grey));
    EXPECT_EQ(h.screen().bg(43, 1), static_cast<int>(Colour::Black));
  }
  test::ScopedWorkDir dir;
  CommandHarness h;
};

TEST_F(FailureReasonsTest, LoadFileSaysWhyTheFileWasNotFound) {
  fs::create_directory("FOLDER.A1V");
  // With no writer at the other end, opening this pipe for reading would normally block, so the
  // command must recognise it beforehand.
  ASSERT_EQ(::mkfifo("PIPE.A1V", 0644), 0);
  // The reason shows the name as Load File looked for it: in capitals, folders included, and with
  // .A1V added to a short name.
  const struct {
    const char* typed;
    const char* reason;
  } cases[] = {
      {"mybank", "MYBANK.A1V: No such file or directory"},
      {"/no/such/dir/x.a1v", "/NO/SUCH/DIR/X.A1V: No such file or directory"},
      {"folder", "FOLDER.A1V: Is a directory"},
      {"pipe", "PIPE.A1V: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CommandHarness run;
    run.keys.typeLine("1");
    run.keys.typeLine(c.typed);
    EXPECT_EQ(run.run(loadFileCommand), Outcome::Waiting);
    // The report's row isn't fixed, so it is found from the cursor, which waits one row below.
    // "File Not Found!" is 15 characters long and starts in column 32.
    EXPECT_NE(run.screen().text(run.screen().cursorRow() - 1, 32, 15).find("File Not Found!"),
              std::string::npos);
    EXPECT_EQ(run.row(43), rowWith(1, c.reason));
  }
}

TEST_F(FailureReasonsTest, LoadFileOfAFileThatMayNotBeRead) {
  // Permission bits don't stop root, so the file would load and there would be no reason to show.
  if (::geteuid() == 0) GTEST_SKIP() << "root may read anything";
  touch("LOCKED.A1V");
  ASSERT_EQ(::chmod("LOCKED.A1V", 0), 0);
  h.keys.typeLine("1");
  h.keys.typeLine("locked");
  EXPECT_EQ(h.run(loadFileCommand), Outcome::Waiting);
  expectReason("LOCKED.A1V: Permission denied");
}

TEST_F(FailureReasonsTest, DirectorySaysWhyNothingIsListed) {
  // Needed by the last case: the pattern goes through a plain file as if it were a folder, which
  // gives "Not a directory" where a missing folder gives "No such file or directory".
  touch("notes.txt");
  const struct {
    const char* pattern;
    const char* reason;
  } cases[] = {
      {"*.xyz", "*.xyz: No such file or directory"},
      {"nowhere/*.a1v", "nowhere/*.a1v: No such file or directory"},
      {"notes.txt/*", "notes.txt/*: Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    CommandHarness run;
    run.keys.typeLine(c.pattern);
    EXPECT_EQ(run.run(directoryCommand), Outcome::Waiting);
    // The same report stands on row 3 for all three patterns, so only row 43 tells the causes
    // apart.
    EXPECT_EQ(run.row(3), rowWith(32, "File Not Found!"));
    EXPECT_EQ(run.row(43), rowWith(1, c.reason));
  }
}

TEST_F(FailureReasonsTest, WriteFileSaysWhyTheFileWasNotWritten) {
  // A folder already has the name that the short answer "sub" turns into, so the file can't be
  // opened for writing.
  fs::create_directory("SUB.A1V");
  const struct {
    const char* fullPath;  // nullptr: the short name SUB
    const char* reason;
  } cases[] = {
      {"/no/such/dir/X.A1V", "/no/such/dir/X.A1V: No such file or directory"},
      {"", "No such file or directory"},
      {nullptr, "SUB.A1V: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    CommandHarness run;
    // nullptr and "" are different cases: nullptr answers the first question with the short name,
    // while "" passes over it with Enter and then leaves the full path empty too. With no name to
    // show, that reason stands without a colon.
    if (c.fullPath != nullptr) {
      run.keys.pressEnter();
      run.keys.typeLine(c.fullPath);
    } else {
      run.keys.typeLine("sub");
    }
    EXPECT_EQ(run.run(writeFileCommand), Outcome::Waiting);
    EXPECT_EQ(run.row(38),
              rowWith(8, "Error writing Destination File - Disk Full or Invalid path/file."));
    EXPECT_EQ(run.row(40), rowWith(26, "Press Any Key to Continue..."));
    EXPECT_EQ(run.row(43), rowWith(1, c.reason));
  }
}

TEST_F(FailureReasonsTest, WriteFileIntoAFolderThatMayNotBeWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anything";
  fs::create_directory("locked");
  // Mode 0555 lets the folder be entered and read but not added to, so the path is found and only
  // creating the file fails.
  ASSERT_EQ(::chmod("locked", 0555), 0);
  h.keys.pressEnter();
  h.keys.typeLine("locked/X.A1V");
  EXPECT_EQ(h.run(writeFileCommand), Outcome::Waiting);
  // Unlike a name given to Load File, a full path keeps its small letters.
  expectReason("locked/X.A1V: Permission denied");
}

TEST(FailureReasonsInTheLoop, TheReasonGoesAtTheNextMainScreen) {
  test::ScopedWorkDir dir;
  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  // Recording starts after start-up and before the command. The reason is gone from the final
  // screen, so it can only be looked for among the screens shown on the way.
  session.keys.recordScreens();
  session.keys.typeLine("L");
  session.keys.typeLine("1");
  session.keys.typeLine("nosuch");
  session.keys.pressOther();  // ends the report's key wait
  EXPECT_FALSE(session.loop());
  // The search gives a null pointer when no recorded screen had this text on row 43.
  EXPECT_NE(session.keys.shownWith(43, "NOSUCH.A1V: No such file or directory"), nullptr);
  EXPECT_EQ(session.row(42).substr(0, 47), "                         Enter Your Selection? ");
  // The menu's own hints are back on the row where the reason stood, which shows that it was
  // cleared and didn't linger under the next question.
  EXPECT_EQ(session.row(43),
            rowWith(1, "U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  ? More commands"));
}

}  // namespace
}  // namespace zem
