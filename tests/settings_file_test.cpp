/*
 * Checks how the settings file is read at start-up, repaired when it is short or missing, and
 * written by the editor. The file holds four lines: the voice file name, then the name, number and
 * border colours. Each test works in a folder of its own under relative names, so the
 * ScopedWorkDir must exist before a file is made. A test then lays out the folder, calls
 * readSettings or a writer, and compares the settings, the screen, the returned reason and the
 * bytes left on disk. Many also count the folder's entries, which catches a stray temporary or
 * second file.
 */
#include "storage/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "config/settings_text.h"
#include "shell/start_up.h"
#include "support/failing_files.h"
#include "support/session.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// The start-up rewrite puts a blank after each number as well as before it; writeSettings puts one
// only before. The two forms must not be mixed up in the expected texts.
constexpr const char* kDefaultFile = "ZEMBRAVA.A1V\r\n 2 \r\n 7 \r\n 3 \r\n";
// Exactly 48 characters long, which is the width the tests read from row 1 to compare with it.
constexpr const char* kMissing = "Configuration File Missing...Writing New File...";

// Binary mode keeps the line ends as given, and the temporary stream closes at the end of the
// statement, so the bytes are on hand for the next call.
void putFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so comparing with "" would not tell a
// missing file from an empty one.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The settings as the librarian reads them at start-up, on a 25-row screen.
struct Reading {
  Reading() : keys(clock, 25), console(keys, clock, printer, 25) {}
  // Gives nothing when all went well, or the line to show the user when the file could not be
  // rewritten. The settings are filled in either way.
  std::optional<std::string> read(const FileLayer& files = FileLayer::system()) {
    return readSettings(settings, console, files);
  }
  // The order of these members matters: the console is built from the clock, keys and printer, and
  // members are initialised in the order they are declared.
  test::FakeClock clock;
  test::ScriptedTerminal keys;
  test::FakePrinter printer{clock};
  Console console;
  Settings settings;
};

// One file and what reading it must give. An empty rewrittenAs means that the file is good and
// must stay byte for byte as it was.
struct ConfigCase {
  const char* what;
  std::optional<std::string> file;  ///< nothing: no file at all
  const char* fileName;
  std::string voiceFile;
  double name, number, border;
  std::optional<std::string> rewrittenAs;  ///< the file after the missing-file path, if taken
};

// A file with fewer than four lines is rewritten: its name is kept if it has one, but all three
// colours go back to 2, 7 and 3, even those that were there. So "MINE.A1V" with 5 and 6 loses both
// colours.
TEST(ReadSettings, FilesAsFoundAndAsRewritten) {
  // A colour out of range takes its default without a rewrite: 15.5 and -0.6 are refused, while
  // -0.5 and 15 are kept. Text with no number, such as "Green", counts as 0, and "15.4x" counts as
  // its leading number.
  const ConfigCase cases[] = {
      {"no file", std::nullopt, "ZEMBRAVA.ACF", "ZEMBRAVA.A1V", 2, 7, 3, kDefaultFile},
      {"empty file", "", "ZEMBRAVA.ACF", "ZEMBRAVA.A1V", 2, 7, 3, kDefaultFile},
      {"editor's file", "MY.A1V\r\n 7\r\n 12\r\n 1\r\n", "ZEMBRAVA.ACF", "MY.A1V", 7, 12, 1, {}},
      {"name and two colours", "MINE.A1V\r\n 5\r\n 6\r\n", "ZEMBRAVA.ACF", "MINE.A1V", 2, 7, 3,
       "MINE.A1V\r\n 2 \r\n 7 \r\n 3 \r\n"},
      {"no final line end", "X.A1V\r\n 4\r\n 5\r\n 6", "ZEMBRAVA.ACF", "X.A1V", 4, 5, 6, {}},
      {"letters", "X.A1V\r\nGreen\r\n 5\r\n 6\r\n", "ZEMBRAVA.ACF", "X.A1V", 0, 5, 6, {}},
      // Colours are held at single precision, as typed numbers are.
      {"halves kept",
       "X.A1V\r\n 2.5\r\n 3.5\r\n15.4x\r\n",
       "ZEMBRAVA.ACF",
       "X.A1V",
       2.5,
       3.5,
       static_cast<float>(15.4),
       {}},
      {"outside 0 to 15",
       "X.A1V\r\n 15.5\r\n -0.6\r\n 99\r\n",
       "ZEMBRAVA.ACF",
       "X.A1V",
       2,
       7,
       3,
       {}},
      {"just inside", "X.A1V\r\n -0.5\r\n 0\r\n 15\r\n", "ZEMBRAVA.ACF", "X.A1V", -0.5, 0, 15, {}},
      {"line feeds alone", "X.A1V\n 4\n 5\n 6\n", "ZEMBRAVA.ACF", "X.A1V", 4, 5, 6, {}},
      {"end-of-file byte after line 4",
       "X.A1V\r\n 4\r\n 5\r\n 6\r\n\x1a 9\r\n",
       "ZEMBRAVA.ACF",
       "X.A1V",
       4,
       5,
       6,
       {}},
      {"end-of-file byte before line 4", "X.A1V\r\n 4\r\n 5\x1a\r\n 6\r\n", "ZEMBRAVA.ACF", "X.A1V",
       2, 7, 3, "X.A1V\r\n 2 \r\n 7 \r\n 3 \r\n"},
      {"blanks around the name",
       "  A B.A1V  \r\n 1\r\n 2\r\n 3\r\n",
       "ZEMBRAVA.ACF",
       "  A B.A1V  ",
       1,
       2,
       3,
       {}},
      {"lower-case name",
       "LOW.A1V\r\n 9\r\n 10\r\n 11\r\n",
       "zembrava.acf",
       "LOW.A1V",
       9,
       10,
       11,
       {}},
      {"lower-case short file", "LOW.A1V\r\n", "zembrava.acf", "LOW.A1V", 2, 7, 3,
       "LOW.A1V\r\n 2 \r\n 7 \r\n 3 \r\n"},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScopedWorkDir dir;
    if (c.file) putFile(c.fileName, *c.file);
    Reading r;
    // A mark on row 3, away from the message on row 1: it disappears only if the screen was
    // cleared.
    r.console.moveCursor(3, 1);
    r.console.writeText("before");
    // One key is queued for every case. A good file must leave it unread, so scriptEmpty() tells
    // whether the program waited for a key.
    r.keys.pressOther();
    r.read();

    EXPECT_EQ(r.settings.defaultVoiceFile, c.voiceFile);
    EXPECT_EQ(r.settings.nameColour, c.name);
    EXPECT_EQ(r.settings.numberColour, c.number);
    EXPECT_EQ(r.settings.borderColour, c.border);
    const bool rewritten = c.rewrittenAs.has_value();
    EXPECT_EQ(r.keys.scriptEmpty(), rewritten) << "the key wait follows the message";
    EXPECT_EQ(r.console.screen().text(1, 1, 48) == kMissing, rewritten);
    EXPECT_EQ(r.console.screen().text(3, 1, 6) == "before", !rewritten) << "cleared screen";
    if (rewritten) {
      EXPECT_EQ(r.console.cursorRow(), 2);
      EXPECT_EQ(fileText(c.fileName), *c.rewrittenAs);
    } else {
      EXPECT_EQ(fileText(c.fileName), *c.file) << "a good file is left alone";
    }
    // One configuration file in the folder, whatever the case of its name.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
}

// The message names the file in capitals even when the one in the folder is "zembrava.acf", as the
// last case of the next test shows.
std::string notSaved(std::string_view reason) {
  return "Settings not saved (ZEMBRAVA.ACF: " + std::string(reason) + "); using the defaults";
}

TEST(ReadSettings, AFileThatCannotBeWrittenLeavesWhatItWouldHoldAndTheReason) {
  // A folder; a pipe that nothing reads, which must not hold the program at the open; links,
  // which are not written through, whether they lead anywhere or not.
  const struct {
    // Run inside the loop, after the work folder is made, since it creates its entry in the
    // current folder.
    void (*make)();
    const char* reason;
    const char* voiceFile;
  } cases[] = {
      {[] { fs::create_directory("ZEMBRAVA.ACF"); }, "Is a directory", "ZEMBRAVA.A1V"},
      {[] { ASSERT_EQ(::mkfifo("ZEMBRAVA.ACF", 0666), 0); }, "Invalid argument", "ZEMBRAVA.A1V"},
      {[] { fs::create_symlink("nowhere/ZEMBRAVA.ACF", "ZEMBRAVA.ACF"); }, "Is a symbolic link",
       "ZEMBRAVA.A1V"},
      {[] {
         // The link is followed for reading, so the name MINE.A1V is still taken from the short
         // file, though the write is refused.
         putFile("short.txt", "MINE.A1V\r\n 5\r\n");
         fs::create_symlink("short.txt", "zembrava.acf");
       },
       "Is a symbolic link", "MINE.A1V"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    test::ScopedWorkDir dir;
    c.make();
    Reading r;
    // A value that is neither the default nor in a file, to show that the read sets the colour to
    // 2 even when nothing can be saved.
    r.settings.nameColour = 9;
    r.keys.pressOther();
    EXPECT_EQ(r.read(), notSaved(c.reason));
    EXPECT_EQ(r.console.screen().text(1, 1, 48), kMissing);
    EXPECT_TRUE(r.keys.scriptEmpty()) << "the key wait after the message";
    EXPECT_EQ(r.settings.defaultVoiceFile, c.voiceFile);
    EXPECT_EQ(r.settings.nameColour, 2);
    EXPECT_EQ(r.settings.numberColour, 7);
    EXPECT_EQ(r.settings.borderColour, 3);
  }
  // The file a link leads to stays as it was, and so does the link.
  test::ScopedWorkDir dir;
  putFile("short.txt", "MINE.A1V\r\n 5\r\n");
  fs::create_symlink("short.txt", "ZEMBRAVA.ACF");
  Reading r;
  r.keys.pressOther();
  r.read();
  EXPECT_TRUE(fs::is_symlink("ZEMBRAVA.ACF"));
  EXPECT_EQ(fileText("short.txt"), "MINE.A1V\r\n 5\r\n");
  // The link and the file it leads to, and no temporary file besides.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

/// A file that needs rewriting (two colour lines only), and what the rewrite would make of it.
constexpr const char* kShortFile = "MINE.A1V\r\n 5\r\n 6\r\n";
// The name is kept, and the colours 5 and 6 give way to the defaults because the fourth line is
// missing.
constexpr const char* kRewritten = "MINE.A1V\r\n 2 \r\n 7 \r\n 3 \r\n";

struct FailedStep {
  const char* what;
  test::FileCall call;
  int error;
};

// The first call of the given kind fails with the given error. The voice file name must still come
// out as MINE.A1V, so a failure here may spoil only the rewrite and not the reading before it.
constexpr FailedStep kFailedSteps[] = {
    {"folder read-only", test::FileCall::Open, EACCES},
    {"disk full at the write", test::FileCall::Write, ENOSPC},
    {"sync fails", test::FileCall::Fsync, EIO},
    {"read back fails", test::FileCall::Read, EIO},
    {"rename fails", test::FileCall::Rename, EIO},
};

TEST(ReadSettings, FailedStepOfTheRewriteKeepsTheOldBytesAndTellsWhy) {
  for (const FailedStep& step : kFailedSteps) {
    SCOPED_TRACE(step.what);
    test::ScopedWorkDir dir;
    putFile("ZEMBRAVA.ACF", kShortFile);
    test::FailingFiles files(step.call, 1, step.error);
    Reading r;
    r.keys.pressOther();
    EXPECT_EQ(r.read(files.layer()), notSaved(std::strerror(step.error)));
    EXPECT_EQ(fileText("ZEMBRAVA.ACF"), kShortFile);
    EXPECT_EQ(r.settings.defaultVoiceFile, "MINE.A1V");
    EXPECT_EQ(r.settings.nameColour, 2);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "no temporary file left";
  }
}

// Fails the first file call, then the second, and so on, until a run makes fewer than nth calls
// and so meets no failure. That last run ends the loop and shows the plain success.
TEST(WriteSettings, FailureAtAnyCallLeavesTheOldFileOrTheWholeNewOne) {
  test::ScopedWorkDir dir;
  bool anyFailed = true;
  for (int nth = 1; anyFailed; ++nth) {
    SCOPED_TRACE(nth);
    // Puts the short file back, since an earlier round may have replaced it.
    putFile("ZEMBRAVA.ACF", kShortFile);
    test::FailingFiles files(test::FileCall::Any, nth, EIO);
    // An error code counts as true when it holds an error. A failed call need not be reported, but
    // then the new file must be there whole; with an error reported, the old bytes must be.
    if (const std::error_code error = writeDefaultSettings(Settings{"MINE.A1V"}, files.layer())) {
      EXPECT_EQ(error.message(), "Input/output error");
      EXPECT_EQ(fileText("ZEMBRAVA.ACF"), kShortFile);
    } else {
      EXPECT_EQ(fileText("ZEMBRAVA.ACF"), kRewritten);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    anyFailed = files.failed();
  }
}

TEST(WriteSettings, ALinkIsRefusedAndWhatItLeadsToStays) {
  test::ScopedWorkDir dir;
  putFile("mine.txt", "not to be touched");
  fs::create_symlink("mine.txt", "ZEMBRAVA.ACF");
  fs::create_symlink("missing.txt", "DANGLING");
  EXPECT_EQ(writeSettings("X.A1V", 1, 2, 3).message(), "Is a symbolic link");
  EXPECT_TRUE(fs::is_symlink("ZEMBRAVA.ACF"));
  EXPECT_EQ(fileText("mine.txt"), "not to be touched");
  fs::remove("ZEMBRAVA.ACF");
  // Renaming moves the link itself and not what it leads to, so the settings file is now a link to
  // nothing. Writing must be refused here too, without creating missing.txt.
  fs::rename("DANGLING", "ZEMBRAVA.ACF");
  EXPECT_TRUE(writeSettings("X.A1V", 1, 2, 3));
  EXPECT_TRUE(fs::is_symlink("ZEMBRAVA.ACF"));
  EXPECT_FALSE(fs::exists("missing.txt"));
}

TEST(WriteSettings, EditorWritesNumberText) {
  test::ScopedWorkDir dir;
  ASSERT_FALSE(writeSettings("ZEMBRAVA.A1V", 2, 7, 3));
  EXPECT_EQ(fileText("ZEMBRAVA.ACF"), "ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n");
  ASSERT_FALSE(writeSettings("my voices.a1v", 2.5, 15, 1));
  EXPECT_EQ(fileText("ZEMBRAVA.ACF"), "my voices.a1v\r\n 2.5\r\n 15\r\n 1\r\n");
  // An empty name still takes up its line, so the colours stay on lines two to four.
  ASSERT_FALSE(writeSettings("", 1, 1, 1));
  EXPECT_EQ(fileText("ZEMBRAVA.ACF"), "\r\n 1\r\n 1\r\n 1\r\n");

  Reading r;
  putFile("ZEMBRAVA.ACF", "");
  ASSERT_FALSE(writeSettings("BACK.A1V", 12.5, 9, 14));
  // No key is queued, because a file the editor wrote has all four lines and is read without the
  // message and its wait.
  r.read();
  EXPECT_EQ(r.settings.defaultVoiceFile, "BACK.A1V");
  // 12.5 is exact at single precision, so it can be compared for equality after the trip through
  // the file.
  EXPECT_EQ(r.settings.nameColour, 12.5);
  EXPECT_EQ(r.settings.borderColour, 14);
}

// The file is found whatever the case of its name and keeps the name it had; a second file in
// capitals would leave two configurations in the folder.
TEST(WriteSettings, ReplacesAFileNamedInAnotherCase) {
  test::ScopedWorkDir dir;
  putFile("ZemBrava.acf", "OLD\r\n");
  ASSERT_FALSE(writeSettings("NEW.A1V", 1, 2, 3));
  EXPECT_EQ(fileText("ZemBrava.acf"), "NEW.A1V\r\n 1\r\n 2\r\n 3\r\n");
  EXPECT_FALSE(fs::exists("ZEMBRAVA.ACF"));
}

// Both writers must report an error when a folder has the file's name, and must leave that folder
// in place.
TEST(WriteSettings, FailureGivesTheReason) {
  test::ScopedWorkDir dir;
  fs::create_directory("ZEMBRAVA.ACF");
  EXPECT_TRUE(writeSettings("X.A1V", 1, 2, 3));
  EXPECT_TRUE(writeDefaultSettings(Settings{}));
  EXPECT_TRUE(fs::is_directory("ZEMBRAVA.ACF"));
}

}  // namespace
}  // namespace zem
