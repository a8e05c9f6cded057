/*
 * Starts whole sessions in a work folder and checks what start-up makes of the configuration file
 * and of the default voice file it names: the settings, the contents of the banks and the notes on
 * the screen. Several tests start twice. The first session has too few keys, so start gives false
 * and the screen shows the note it stopped at; the second gets its keys from passStartUp and runs
 * through, after which the banks can be read. Both sessions share the folder, so files written by
 * the first are there for the second.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/librarian.h"
#include "support/session.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVoiceFileReport =
    "Default Voice File Not found - run installation program...";

void putText(const fs::path& path, const std::string& text) {
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a session opens it.
  std::ofstream(path, std::ios::binary) << text;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

// Gives the same contents at each call, so a test can compare a bank with a new call instead of
// keeping a copy.
VoiceFileContents defaultVoices() {
  return fixtures::makeVoiceFile("D", 40, false);
}

void putDefaultVoiceFile(const fs::path& path = "ZEMBRAVA.A1V") {
  // The result of writeWholeFile tests as true on an error. A failed ASSERT leaves only this
  // helper, not the test that called it.
  ASSERT_FALSE(writeWholeFile(path, fixtures::voiceFileBytes(defaultVoices())));
}

// A zero record is not a blank voice: blank voices carry a name of dashes, so this gives false
// once blank banks have been made.
bool allBanksZero(const Librarian& librarian) {
  for (int b = 0; b <= librarian.store.topBank(); ++b) {
    for (int v = 1; v <= kVoicesPerBank; ++v) {
      if (librarian.store.voice(b, v) != VoiceRecord{}) return false;
    }
  }
  return true;
}

TEST(StartUp, MissingConfigurationIsWrittenBeforeAnythingElse) {
  test::ScopedWorkDir dir;
  putDefaultVoiceFile();
  test::Session waiting;
  EXPECT_FALSE(waiting.start()) << "waits for a key after the message";
  EXPECT_EQ(waiting.row(1).substr(0, 49), "Configuration File Missing...Writing New File... ");
  // Read while the session still waits for its key, which shows that the file is written before
  // the note is answered.
  EXPECT_EQ(fileText("ZEMBRAVA.ACF"), "ZEMBRAVA.A1V\r\n 2 \r\n 7 \r\n 3 \r\n");

  // The waiting session has written the file, so it must go again for the next one to find it
  // missing.
  fs::remove("ZEMBRAVA.ACF");
  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  const Librarian& l = *session.librarian;
  EXPECT_EQ(l.settings.nameColour, 2);
  EXPECT_EQ(l.settings.numberColour, 7);
  EXPECT_EQ(l.settings.borderColour, 3);
  // Voices count from 1 in the store and from 0 in the file contents, so voice 128 is element 127.
  EXPECT_EQ(l.store.voice(0, 128), defaultVoices().set.voices[127]);
  EXPECT_EQ(l.store.fileName(0), "ZEMBRAVA.A1V");
  // Every other bank holds the blank voice made from bank 0's first voice.
  VoiceRecord blank = defaultVoices().set.voices[0];
  blankVoice(blank);
  for (int b = 1; b <= l.store.topBank(); ++b) {
    EXPECT_EQ(l.store.voice(b, 1), blank);
    EXPECT_EQ(l.store.voice(b, 128), blank);
  }
  EXPECT_EQ(l.currentBank, 0);
  EXPECT_EQ(session.screen().rows(), 43);
}

TEST(StartUp, DefaultVoiceFileNamedInTheConfigurationIsFoundInAnyCase) {
  test::ScopedWorkDir dir;
  putText("zembrava.acf", "Voices.a1v\r\n 9\r\n 10\r\n 11\r\n");
  putDefaultVoiceFile("VOICES.A1V");
  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  EXPECT_EQ(session.librarian->settings.numberColour, 10);
  EXPECT_EQ(session.librarian->store.voice(0, 1), defaultVoices().set.voices[0]);
  // The name is kept in capitals and filled with blanks to 12 characters, the length of
  // "ZEMBRAVA.A1V".
  EXPECT_EQ(session.librarian->store.fileName(0), "VOICES.A1V  ");
}

TEST(StartUp, MissingDefaultVoiceFileIsReportedAndTheBanksStayEmpty) {
  test::ScopedWorkDir dir;
  // With a configuration in place no note about it comes first, so the waiting session stops at
  // the voice file report.
  putText("ZEMBRAVA.ACF", "NOSUCH.A1V\r\n 2\r\n 7\r\n 3\r\n");
  test::Session waiting;
  EXPECT_FALSE(waiting.start());
  EXPECT_EQ(waiting.screen().text(5, 1, 10), std::string(10, ' '));
  EXPECT_EQ(waiting.screen().text(5, 11, 58), kVoiceFileReport);
  EXPECT_EQ(waiting.screen().text(8, 26, 28), "Press Any Key to Continue...");
  EXPECT_EQ(waiting.row(43), test::rowWith(1, "NOSUCH.A1V: No such file or directory"));
  EXPECT_EQ(waiting.screen().fg(43, 1), static_cast<int>(Colour::Grey));

  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  EXPECT_TRUE(allBanksZero(*session.librarian)) << "no blank banks are made";
}

TEST(StartUp, FirstStartInAnEmptyFolderShowsTheDefaultVoiceFileNoteUntilAKeyOfItsOwn) {
  test::ScopedWorkDir dir;
  test::Session session;
  session.keys.pressOther();  // ends the configuration note
  EXPECT_FALSE(session.start()) << "the next note waits for a key of its own";
  EXPECT_EQ(session.screen().text(5, 11, 58), kVoiceFileReport);
  EXPECT_EQ(session.screen().text(8, 26, 28), "Press Any Key to Continue...");
  EXPECT_EQ(session.row(43), test::rowWith(1, "ZEMBRAVA.A1V: No such file or directory"));
  EXPECT_EQ(fileText("ZEMBRAVA.ACF"), "ZEMBRAVA.A1V\r\n 2 \r\n 7 \r\n 3 \r\n");
}

TEST(StartUp, ReadErrorInTheDefaultVoiceFileIsAbortedWithoutTheMissingFileReport) {
  test::ScopedWorkDir dir;
  // The kernel lets a process open its own memory file, whose first read fails.
  putText("ZEMBRAVA.ACF", "/proc/self/mem\r\n 2\r\n 7\r\n 3\r\n");
  test::Session waiting;
  EXPECT_FALSE(waiting.start());
  EXPECT_EQ(waiting.screen().text(1, 31, 18), "Operation aborted!");
  EXPECT_EQ(waiting.screen().text(2, 26, 28), "Press Any Key to Continue...");
  // Only the start of the row is compared, which leaves the wording of the system's error open.
  EXPECT_TRUE(waiting.row(43).starts_with("/proc/self/mem: ")) << waiting.row(43);

  test::Session oneKey;
  // One key ends the abort note. If the missing-file report came next, it would now be on the
  // screen.
  oneKey.keys.pressOther();
  oneKey.start();
  EXPECT_NE(oneKey.screen().text(5, 11, 58), kVoiceFileReport);

  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  EXPECT_TRUE(allBanksZero(*session.librarian));
  EXPECT_EQ(session.screen().rows(), 43);
}

TEST(StartUp, UnrecognisedDefaultVoiceFileStillGivesBlankBanks) {
  test::ScopedWorkDir dir;
  putText("ZEMBRAVA.ACF", "ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n");
  putText("ZEMBRAVA.A1V", "not a voice file");
  test::Session waiting;
  EXPECT_FALSE(waiting.start());
  EXPECT_EQ(waiting.row(1).substr(0, 52), "Not a Voice, Song/Voice, or All File.  Can't Load...");

  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  // Unlike a missing file, one that is not recognised still lets the other banks be made blank;
  // bank 0 itself keeps its zero records.
  EXPECT_EQ(voiceName(session.librarian->store.voice(19, 128)), "----------");
  EXPECT_EQ(session.librarian->store.voice(0, 1), VoiceRecord{});
}

TEST(StartUp, AllFileAsDefaultKeepsEveryBankItFilled) {
  test::ScopedWorkDir dir;
  putText("ZEMBRAVA.ACF", "SETS.A1A\r\n 2\r\n 7\r\n 3\r\n");
  const std::vector<VoiceSetContents> sets = {fixtures::makeVoiceSet("X", 1),
                                              fixtures::makeVoiceSet("Y", 2)};
  ASSERT_FALSE(writeWholeFile("SETS.A1A", fixtures::allFileBytes(sets)));
  test::Session session;
  session.passStartUp();
  // Keys are taken in the order they are queued, so the bank number must stand between the keys
  // for the notes before the question and those for the notes after it.
  session.keys.typeLine("3");  // the first bank for the file's two sets
  session.passStartUp();
  ASSERT_TRUE(session.start());
  const BankStore& store = session.librarian->store;
  EXPECT_EQ(session.librarian->currentBank, 3);
  for (int set = 0; set < 2; ++set) {
    for (int v = 1; v <= kVoicesPerBank; ++v) {
      ASSERT_EQ(store.voice(3 + set, v), sets[static_cast<std::size_t>(set)].voices[v - 1]);
    }
  }
  // Banks 3 and 4 take the two sets; banks 1 and 5, on either side of them, must hold blank
  // voices.
  EXPECT_EQ(voiceName(store.voice(1, 1)), "----------");
  EXPECT_EQ(voiceName(store.voice(5, 128)), "----------");
}

// A folder in the way stands for any file that cannot be written, and works as root too.
TEST(StartUp, ConfigurationThatCannotBeWrittenStartsWithTheDefaultsAndSaysSoOnce) {
  test::ScopedWorkDir dir;
  fs::create_directory("ZEMBRAVA.ACF");
  putDefaultVoiceFile();
  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  const Librarian& l = *session.librarian;
  EXPECT_EQ(l.settings.defaultVoiceFile, "ZEMBRAVA.A1V");
  EXPECT_EQ(l.settings.nameColour, 2);
  EXPECT_EQ(l.settings.numberColour, 7);
  EXPECT_EQ(l.settings.borderColour, 3);
  EXPECT_EQ(l.store.voice(0, 1), defaultVoices().set.voices[0]) << "the voice file is loaded";
  EXPECT_TRUE(fs::is_directory("ZEMBRAVA.ACF"));

  // The note is not shown by start but by the first pass of the loop, which then gives false for
  // want of keys.
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.row(43),
            test::rowWith(1,
                          "Settings not saved (ZEMBRAVA.ACF: Is a directory); using the "
                          "defaults"));
  // These answers carry the loop to a later screen, where row 43 must no longer hold the note.
  session.keys.typeLine("V");
  session.keys.typeLine("0");
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.row(43).find("Settings"), std::string::npos) << "said once";
}

TEST(StartUp, ReadOnlyFolderStartsWithTheDefaultsForOrdinaryUsers) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anything";
  test::ScopedWorkDir dir;
  putDefaultVoiceFile();
  ASSERT_EQ(::chmod(".", 0555), 0);
  test::Session session;
  session.passStartUp();
  // The result is kept and asserted only after the folder is writable again. An ASSERT failing
  // before that would leave the test with a read-only folder, whose files an ordinary user cannot
  // remove.
  const bool started = session.start();
  ::chmod(".", 0755);
  ASSERT_TRUE(started);
  EXPECT_EQ(session.librarian->statusNote,
            "Settings not saved (ZEMBRAVA.ACF: Permission denied); using the defaults");
  EXPECT_FALSE(fs::exists("ZEMBRAVA.ACF"));
}

TEST(StartUp, StaleTemporaryFilesAreSweptAway) {
  test::ScopedWorkDir dir;
  putDefaultVoiceFile();
  // Both files are in place, so the sweep is checked on an ordinary start with nothing to repair.
  putText("ZEMBRAVA.ACF", "ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n");
  putText(".zembrava-1234.tmp", "left by a run ended by force");
  test::Session session;
  session.passStartUp();
  ASSERT_TRUE(session.start());
  EXPECT_FALSE(fs::exists(".zembrava-1234.tmp"));
}

}  // namespace
}  // namespace zem
