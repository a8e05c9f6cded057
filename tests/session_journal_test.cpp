#include "shell/session_journal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "library/journal_format.h"
#include "support/session.h"
#include "system/file_bytes.h"
#include "system/signal_cleanup.h"
#include "system/system_clock.h"
#include "testing/fixture_builders.h"
#include "text/text_forms.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kOriginalName = "Guitar D1 ";  // voice 5 of the default voice file
constexpr const char* kHint =
    "U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  ? More commands";

Bytes bytesOf(const fs::path& path) {
  return readWholeFile(path, journal::kMostBytes).bytes;
}

SessionContents journalIn(const fs::path& path = kJournalFileName) {
  const JournalReading reading = decodeJournal(bytesOf(path));
  EXPECT_TRUE(std::holds_alternative<SessionContents>(reading)) << path;
  return std::holds_alternative<SessionContents>(reading) ? std::get<SessionContents>(reading)
                                                          : SessionContents{};
}

std::string nameInJournal(const SessionContents& session, int bank, int voice) {
  return voiceName(session.banks.at(static_cast<std::size_t>(bank))
                       .contents.voices->at(static_cast<std::size_t>(voice - 1)));
}

// The journal with one byte changed and its checksum made anew, as a sound journal of another
// version would carry it.
Bytes resealed(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes.resize(bytes.size() - 4);
  bytes[at] = value;
  const auto crc = static_cast<std::uint32_t>(crc32_z(0L, bytes.data(), bytes.size()));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return bytes;
}

// A store of as many banks as fit in room for `banks`: 20 unless that is small.
BankStore::Allocate fitting(std::size_t banks) {
  return [banks](std::size_t wanted) {
    if (wanted > banks) throw std::bad_alloc();
    return std::vector<BankVoices>(wanted);
  };
}

// A folder with the configuration and the default voice file, as a user has it.
class SessionJournalTest : public ::testing::Test {
 protected:
  SessionJournalTest() {
    std::ofstream("ZEMBRAVA.ACF", std::ios::binary) << "ZEMBRAVA.A1V\r\n 2\r\n 7\r\n 3\r\n";
    EXPECT_FALSE(writeWholeFile("ZEMBRAVA.A1V",
                                fixtures::voiceFileBytes(fixtures::makeVoiceFile("D", 40, false))));
  }

  // A session that renames voice 5 of bank 0, shows bank 7 and then ends without its farewell,
  // as one does when its terminal goes away.
  void leaveUnsavedWork() {
    Session left;
    left.passStartUp();
    ASSERT_TRUE(left.start());
    for (const char* line : {"CN", "5", "Left Here", "V", "7"}) left.keys.typeLine(line);
    EXPECT_FALSE(left.loop());
  }

  // A session at its menu, started with these keys first.
  static void startWith(Session& session, const std::vector<const char*>& lines) {
    for (const char* line : lines) session.keys.typeLine(line);
    session.passStartUp();
    ASSERT_TRUE(session.start());
    EXPECT_FALSE(session.loop());
  }

  // The lines typed at the menu of a running session, until it waits at the menu again.
  static void type(Session& session, const std::vector<const char*>& lines) {
    for (const char* line : lines) session.keys.typeLine(line);
    EXPECT_FALSE(session.loop());
  }

  ScopedWorkDir dir;
};

TEST_F(SessionJournalTest, TheQuestionOnAClearedScreen) {
  leaveUnsavedWork();
  const std::string when = localDateAndTime(journalIn().lastChange);
  Session asked;
  EXPECT_FALSE(asked.start()) << "waits for the answer";
  const std::string line2 = "(1 bank not saved, last change " + when + ").";
  EXPECT_EQ(asked.row(1), std::string(80, ' '));
  EXPECT_EQ(asked.row(5), rowWith(14, "A session that did not end normally left unsaved work"));
  EXPECT_EQ(asked.row(6), rowWith(centreColumn(line2), line2));
  EXPECT_EQ(asked.row(8), rowWith(32, "Restore it? (Y/N)"));
  EXPECT_EQ(asked.screen().cursorColumn(), 50);
}

// zembrava --no-intro passes over the title screens alone: the note about a missing
// configuration file and the restore question still wait for their keys, and then the main
// screen comes without another key, where the title screens would wait for theirs.
TEST_F(SessionJournalTest, NoIntroStillAsksTheQuestionsOfStartUp) {
  for (const Intro intro : {Intro::Skipped, Intro::Shown}) {
    SCOPED_TRACE(intro == Intro::Skipped ? "skipped" : "shown");
    fs::remove(kSetAsideFileName);
    leaveUnsavedWork();
    fs::remove("ZEMBRAVA.ACF");
    Session next;
    next.intro = intro;
    next.keys.pressOther();  // ends the note about the configuration file
    EXPECT_FALSE(next.start()) << "waits at the restore question";
    EXPECT_EQ(next.row(8), rowWith(32, "Restore it? (Y/N)"));
    next.keys.typeLine("N");
    EXPECT_EQ(next.start(), intro == Intro::Skipped);
    if (intro == Intro::Shown) continue;
    EXPECT_EQ(next.screen().rows(), 43);
    EXPECT_TRUE(fs::exists("ZEMBRAVA.ACF"));
    EXPECT_TRUE(fs::exists(kSetAsideFileName));
    EXPECT_FALSE(next.loop());
    EXPECT_NE(next.row(1).find("SAVED: Y"), std::string::npos) << next.row(1);
  }
}

TEST_F(SessionJournalTest, OnlyYRestoresAndEveryOtherAnswerSetsTheJournalAside) {
  const std::pair<const char*, bool> answers[] = {
      {"y", true}, {"Y", true}, {"n", false}, {"", false}, {"yes", false}};
  for (const auto& [answer, restores] : answers) {
    SCOPED_TRACE(answer);
    fs::remove(kJournalFileName);
    fs::remove(kSetAsideFileName);
    leaveUnsavedWork();
    const Bytes left = bytesOf(kJournalFileName);
    Session next;
    startWith(next, {answer});
    const Librarian& librarian = *next.librarian;
    EXPECT_EQ(voiceName(librarian.store.voice(0, 5)), restores ? "Left Here " : kOriginalName);
    EXPECT_EQ(librarian.store.savedFlag(0), !restores);
    EXPECT_EQ(librarian.currentBank, restores ? 7 : 0);
    EXPECT_EQ(fs::exists(kSetAsideFileName), !restores);
    if (restores) {
      EXPECT_EQ(bytesOf(kJournalFileName), left) << "kept until the first change";
    } else {
      EXPECT_EQ(bytesOf(kSetAsideFileName), left) << "the old journal whole";
      EXPECT_FALSE(fs::exists(kJournalFileName)) << "nothing to keep yet";
    }
  }
}

TEST_F(SessionJournalTest, EscAtTheQuestionSetsTheJournalAsideLikeN) {
  leaveUnsavedWork();
  Session next;
  next.keys.press(Key{Key::Kind::Escape, 0});
  startWith(next, {});
  EXPECT_EQ(voiceName(next.librarian->store.voice(0, 5)), kOriginalName);
  EXPECT_TRUE(fs::exists(kSetAsideFileName));
}

TEST_F(SessionJournalTest, AJournalWithEveryBankSavedGoesWithoutAQuestion) {
  {
    Session saved;
    startWith(saved, {"V", "3"});
    // As kill -9 leaves it: any gentler end takes such a journal away itself.
    fs::copy_file(kJournalFileName, "journal left");
  }
  fs::rename("journal left", kJournalFileName);
  Session next;
  next.keys.recordScreens();
  startWith(next, {});
  EXPECT_EQ(next.keys.shownWith(5, "A session that did not end normally"), nullptr);
  EXPECT_EQ(next.librarian->currentBank, 0);
  EXPECT_FALSE(fs::exists(kSetAsideFileName));
}

// A journal that cannot be restored is moved out of the way, never written over, and the
// librarian starts as if there had been none.
TEST_F(SessionJournalTest, AJournalThatCannotBeRestoredIsKeptAsideAndSaidSo) {
  struct Case {
    const char* why;
    Bytes (*spoil)(const Bytes&);
    std::size_t room;  ///< for the banks of the next start
  };
  const Case cases[] = {
      {"is damaged", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + std::ssize(b) / 2); },
       1000},
      {"comes from another version", [](const Bytes& b) { return resealed(b, 8, 2); }, 1000},
      {"holds another number of banks", [](const Bytes& b) { return b; }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const auto& entry : fs::directory_iterator(".")) {
      if (entry.path().filename().string().starts_with("ZEMBRAVA.SES")) fs::remove(entry);
    }
    leaveUnsavedWork();
    const Bytes spoilt = c.spoil(bytesOf(kJournalFileName));
    ASSERT_FALSE(writeWholeFile(kJournalFileName, spoilt));
    const fs::path kept = fs::current_path() / kUnreadableFileName;
    {
      Session told;
      EXPECT_FALSE(told.start(fitting(c.room)));
      const std::string line = "ZEMBRAVA.SES " + std::string(c.why) +
                               " and was not restored; it is kept at " + kept.string();
      // Broken after a slash or at a blank, never inside a word: the rows give the line back.
      std::string shown;
      for (int r = 5; r < 8; ++r) {
        std::string row = told.row(r);
        row.erase(row.find_last_not_of(' ') + 1);
        if (row.empty()) break;
        if (!shown.empty() && shown.back() != '/') shown += ' ';
        shown += row;
      }
      EXPECT_EQ(shown, line);
      EXPECT_EQ(told.screen().text(8, 26, 28), "Press Any Key to Continue...");
      EXPECT_EQ(bytesOf(kept), spoilt);
    }

    Session next;
    for (const char* line : {"CN", "5", "New"}) next.keys.typeLine(line);
    next.passStartUp();
    ASSERT_TRUE(next.start(fitting(c.room)));
    EXPECT_EQ(voiceName(next.librarian->store.voice(0, 5)), kOriginalName);
    EXPECT_FALSE(next.loop());
    EXPECT_EQ(nameInJournal(journalIn(), 0, 5), "New       ") << "a journal of its own";
    EXPECT_EQ(bytesOf(kept), spoilt);
  }
}

TEST_F(SessionJournalTest, TheJournalFollowsEveryStepUndoRedoAndWrite) {
  Session session;
  startWith(session, {"CN", "5", "Changed"});
  EXPECT_EQ(nameInJournal(journalIn(), 0, 5), "Changed   ");
  EXPECT_FALSE(journalIn().banks[0].saved);
  type(session, {"U", ""});
  EXPECT_EQ(nameInJournal(journalIn(), 0, 5), kOriginalName);
  EXPECT_TRUE(journalIn().banks[0].saved);
  type(session, {"R", "", "W", "OUT", ""});
  const SessionContents written = journalIn();
  EXPECT_EQ(nameInJournal(written, 0, 5), "Changed   ");
  EXPECT_TRUE(written.banks[0].saved);
  EXPECT_EQ(written.banks[0].contents.fileName, "OUT.A1V     ");
}

TEST_F(SessionJournalTest, TheFarewellTakesTheJournalAndItsLockAway) {
  Session session;
  startWith(session, {"CN", "5", "Changed"});
  EXPECT_TRUE(fs::exists(kJournalFileName));
  EXPECT_TRUE(fs::exists(kJournalLockFileName));
  type(session, {"E", "Y"});
  EXPECT_EQ(session.screen().text(38, 45, 10), "Zemi-Brava");
  EXPECT_FALSE(fs::exists(kJournalFileName));
  EXPECT_FALSE(fs::exists(kJournalLockFileName));
}

// Ctrl-C during the opening screens ends the program at once; the lock goes with it, and a
// journal goes unless it holds unsaved work (one restored from a session that did not end
// normally).
TEST_F(SessionJournalTest, CtrlCDuringTheOpeningScreensTakesTheLockAway) {
  for (const bool restored : {false, true}) {
    SCOPED_TRACE(restored ? "a journal restored" : "no journal left");
    if (restored) leaveUnsavedWork();
    {
      Session interrupted;
      if (restored) interrupted.keys.typeLine("Y");
      interrupted.keys.press(Key{Key::Kind::Interrupt, 0});
      EXPECT_THROW(interrupted.start(), Interrupted);
      EXPECT_TRUE(fs::exists(kJournalLockFileName));
    }
    EXPECT_FALSE(fs::exists(kJournalLockFileName));
    EXPECT_EQ(fs::exists(kJournalFileName), restored);
    if (restored) {
      EXPECT_EQ(nameInJournal(journalIn(), 0, 5), "Left Here ");
    }
  }
}

// A signal that ends the program (the terminal closed, SIGTERM) takes the lock file, and the
// journal when it holds nothing unsaved; only kill -9 and a crash leave the lock file.
TEST_F(SessionJournalTest, ASignalTakesTheLockAndAJournalWithNothingUnsaved) {
  const struct {
    const char* name;
    std::vector<const char*> lines;
    bool journalStays;
  } cases[] = {
      {"unsaved work", {"CN", "5", "Changed"}, true},
      {"every bank saved", {"CN", "5", "Changed", "W", "SAVED", ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    startWith(session, c.lines);
    ASSERT_TRUE(fs::exists(kJournalFileName));
    cleanUpOnSignal();
    EXPECT_FALSE(fs::exists(kJournalLockFileName));
    EXPECT_EQ(fs::exists(kJournalFileName), c.journalStays);
    removeJournal(".");
  }
}

TEST_F(SessionJournalTest, ASecondLibrarianInTheFolderKeepsNoJournalAndSaysSo) {
  Session first;
  startWith(first, {"CN", "5", "First"});
  const Bytes journal = bytesOf(kJournalFileName);
  Session second;
  second.keys.recordScreens();
  startWith(second, {});
  EXPECT_EQ(voiceName(second.librarian->store.voice(0, 5)), kOriginalName) << "no question";
  EXPECT_EQ(second.row(43),
            rowWith(1, "No session journal: another Zemi-Brava keeps one in this folder"));
  type(second, {"CN", "5", "Second"});
  EXPECT_EQ(second.row(43), rowWith(1, kHint)) << "said once";
  type(second, {"E", "Y"});
  EXPECT_EQ(bytesOf(kJournalFileName), journal) << "the first one's journal untouched";
  EXPECT_TRUE(fs::exists(kJournalLockFileName));
}

TEST_F(SessionJournalTest, AJournalThatCannotBeWrittenIsSaidOnceAndTheSessionGoesOn) {
  FileLayer full = FileLayer::system();
  full.write = [](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  Session session(43, full);
  startWith(session, {});
  EXPECT_EQ(session.row(43), rowWith(1, kHint)) << "nothing to write yet";
  // The first write goes on behind the screen; the change after it tells how it ended.
  type(session, {"CN", "5", "Changed"});
  EXPECT_EQ(session.row(43), rowWith(1, kHint));
  type(session, {"CN", "6", "Again"});
  EXPECT_EQ(session.row(43),
            rowWith(1,
                    "No session journal: ZEMBRAVA.SES cannot be written (No space left on "
                    "device)"));
  type(session, {"CN", "7", "Once more"});
  EXPECT_EQ(session.row(43), rowWith(1, kHint)) << "said once";
  EXPECT_EQ(voiceName(session.librarian->store.voice(0, 5)), "Changed   ");
  EXPECT_FALSE(fs::exists(kJournalFileName));
}

TEST_F(SessionJournalTest, ALockFileThatCannotBeMadeMeansNoJournal) {
  fs::create_directory(kJournalLockFileName);
  Session session;
  startWith(session, {});
  EXPECT_EQ(session.row(43),
            rowWith(1, "No session journal: ZEMBRAVA.LCK cannot be made (Is a directory)"));
  type(session, {"CN", "5", "Changed"});
  EXPECT_FALSE(session.journal.keeping());
  EXPECT_FALSE(fs::exists(kJournalFileName));
}

}  // namespace
}  // namespace zem::test
