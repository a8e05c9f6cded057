/*
 * Runs the voice, range and bank copy commands on a filled store and checks both the store and the
 * rows of the text window. The fixture keeps the voices as first filled in before; a test applies
 * the copy to expected, reading from before, and expectStore then compares voices, saved flags and
 * file names. Table tests call restore() ahead of each case because the cases share one store.
 * Dialogue tests leave the last answer without Enter or the pause without a key, so the command
 * stops with Waiting and its rows can be read.
 */
#include "commands/copy_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/session.h"
#include "support/voice_fixture.h"

namespace zem::test {
namespace {

// rowWith counts columns from 1, so 27 blanks put the text in column 28.
std::string indented(int blanks, std::string_view text) {
  return rowWith(blanks + 1, text);
}

std::string joined(const std::vector<const char*>& answers) {
  std::string text;
  // The quotes make an empty answer visible in a failure report.
  for (const char* answer : answers) text += std::string("\"") + answer + "\" ";
  return text;
}

class CopyCommandsTest : public ::testing::Test {
 protected:
  CopyCommandsTest() {
    BankStore& store = h.librarian.store;
    // The voices differ from one another, so a copy from the wrong place can't pass as the right
    // one.
    fillDistinctVoices(store);
    for (int bank = 0; bank <= store.topBank(); ++bank) {
      char name[24];
      std::snprintf(name, sizeof name, "FILE%02d.A1V", bank);
      store.setFileName(bank, name);
      // Keeps the name as the store returns it, so comparisons hold whatever form the store gives
      // it.
      fileNames.push_back(store.fileName(bank));
    }
    before = allVoices(store);
    expected = before;
  }

  // A copy leaves its target bank changed and unsaved, and a bank copy renames it too, so voices,
  // flags and names all go back.
  void restore() {
    BankStore& store = h.librarian.store;
    for (int bank = 0; bank <= store.topBank(); ++bank) {
      for (int v = 1; v <= kVoicesPerBank; ++v) store.voice(bank, v) = at(before, bank, v);
      store.markSaved(bank);
      store.setFileName(bank, fileNames[static_cast<std::size_t>(bank)]);
    }
    expected = before;
  }

  static VoiceRecord& at(std::vector<VoiceRecord>& voices, int bank, int number) {
    // Banks lie one after the other and voices count from 1: bank 2, voice 5 is element 2 * 128 +
    // 5 - 1 = 260.
    return voices[static_cast<std::size_t>(bank * kVoicesPerBank + number - 1)];
  }

  void typeAnswers(const std::vector<const char*>& answers) {
    for (const char* answer : answers) h.keys.typeLine(answer);
  }

  // The store holds the expected voices; only the bank named (none for -1) is unsaved, and
  // the file names are the first ones but where one is given for that bank.
  void expectStore(int changedBank, const std::string* changedName = nullptr) {
    const BankStore& store = h.librarian.store;
    EXPECT_TRUE(allVoices(store) == expected);
    for (int bank = 0; bank <= store.topBank(); ++bank) {
      EXPECT_EQ(store.savedFlag(bank), bank != changedBank) << bank;
      const bool renamed = bank == changedBank && changedName != nullptr;
      EXPECT_EQ(store.fileName(bank),
                renamed ? *changedName : fileNames[static_cast<std::size_t>(bank)])
          << bank;
    }
  }

  CommandHarness h;
  std::vector<VoiceRecord> before;
  std::vector<VoiceRecord> expected;
  std::vector<std::string> fileNames;
};

// --- Voice Copy ---

TEST_F(CopyCommandsTest, VoiceCopyAnswers) {
  struct Case {
    std::vector<const char*> answers;
    int fromBank, fromVoice, toBank, toVoice;  // fromBank -1: refused at the last answer
  };
  // An empty answer counts as 0, which is a valid bank but not a valid voice. Halves go to the
  // even neighbour: 2.5 becomes 2, 5.5 becomes 6. Limits are tested on the number as typed, so
  // 19.2 is refused although it would round to bank 19.
  const Case cases[] = {
      {{"2", "5", "3", "9"}, 2, 5, 3, 9},
      {{"0", "1", "0", "128"}, 0, 1, 0, 128},
      {{"", "128", "19", "1"}, 0, 128, 19, 1},
      {{"2.5", "5.5", "3.5", "9.5"}, 2, 6, 4, 10},
      {{"2", "5", "2", "5"}, 2, 5, 2, 5},  // onto itself: the same data, but unsaved
      {{"-1"}, -1, 0, 0, 0},
      {{"20"}, -1, 0, 0, 0},
      {{"19.2"}, -1, 0, 0, 0},
      {{"1", "0"}, -1, 0, 0, 0},
      {{"1", "129"}, -1, 0, 0, 0},
      {{"1", ""}, -1, 0, 0, 0},
      {{"1", "5", "-1"}, -1, 0, 0, 0},
      {{"1", "5", "20"}, -1, 0, 0, 0},
      {{"1", "5", "2", "0"}, -1, 0, 0, 0},
      {{"1", "5", "2", "129"}, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.answers));
    restore();
    typeAnswers(c.answers);
    const bool refused = c.fromBank < 0;
    // A refusal pauses for a key, a finished voice copy returns without one; a key too many would
    // stay in the script and fail the check below.
    if (refused) h.keys.pressOther();
    ASSERT_EQ(h.run(voiceCopyCommand), Outcome::Returned);
    EXPECT_TRUE(h.keys.scriptEmpty());
    if (!refused) at(expected, c.toBank, c.toVoice) = at(before, c.fromBank, c.fromVoice);
    expectStore(refused ? -1 : c.toBank);
    // After four accepted answers the last Enter has scrolled the final question from row 42 to
    // 41, the row where a refusal stands otherwise.
    EXPECT_EQ(h.row(41), refused
                             ? rowWith(14, "That doesn't look quite right to me...Try that again.")
                             : indented(27, std::string("Voice To Copy To?") + c.answers.back()));
  }
}

TEST_F(CopyCommandsTest, VoiceCopyQuestionsFollowTheTitleRowByRow) {
  h.keys.typeLine("0");
  h.keys.typeLine("1");
  h.keys.typeLine("2");
  h.keys.type("3");
  ASSERT_EQ(h.run(voiceCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), indented(27, "Voice Copy Option"));
  EXPECT_EQ(h.row(38), rowWith(1, ""));
  EXPECT_EQ(h.row(39), indented(27, "Bank to Copy From?0"));
  EXPECT_EQ(h.row(40), indented(27, "Voice to copy from?1"));
  EXPECT_EQ(h.row(41), indented(27, "Bank to Copy To?2"));
  EXPECT_EQ(h.row(42), indented(27, "Voice To Copy To?3"));
}

TEST_F(CopyCommandsTest, VoiceCopyRefusalComesRightAfterTheRefusedAnswer) {
  h.keys.typeLine("20");
  ASSERT_EQ(h.run(voiceCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(39), indented(27, "Bank to Copy From?20"));
  EXPECT_EQ(h.row(40), rowWith(1, ""));
  EXPECT_EQ(h.row(41), rowWith(14, "That doesn't look quite right to me...Try that again."));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
}

// --- Range Copy ---

enum class RangeResult { Copied, OutOfRange, NoRoom };

TEST_F(CopyCommandsTest, RangeCopyAnswers) {
  struct Case {
    std::vector<const char*> answers;
    // Picks the message to expect. A target voice below 1 gives NoRoom, not OutOfRange.
    RangeResult result;
    int fromBank = 0, first = 0, last = 0, toBank = 0, target = 0;
  };
  using enum RangeResult;
  // The last voice must lie above the first, so "5", "5" is refused. The copy ends at target +
  // last - first: voices 120 to 128 fit at 120, ending on 128, but not at 121, which would reach
  // 129. The sum has to fit both as typed and as rounded.
  const Case cases[] = {
      {{"4", "120", "128", "5", "1"}, Copied, 4, 120, 128, 5, 1},
      {{"4", "120", "128", "5", "120"}, Copied, 4, 120, 128, 5, 120},
      {{"4", "120", "128", "5", "121"}, NoRoom},
      {{"4", "120", "128", "4", "120"}, Copied, 4, 120, 128, 4, 120},
      {{"4", "1", "128", "5", "1"}, Copied, 4, 1, 128, 5, 1},
      {{"0", "1", "2", "19", "127"}, Copied, 0, 1, 2, 19, 127},
      {{"", "1", "2", "", "3"}, Copied, 0, 1, 2, 0, 3},
      {{"4", "5", "8", "5", "125"}, Copied, 4, 5, 8, 5, 125},
      {{"1.5", "1.5", "3.5", "2.5", "10.5"}, Copied, 2, 2, 4, 2, 10},
      // Inside one bank, downward and upward over the source: the target always receives
      // the source voices as they were before the copy.
      {{"4", "5", "8", "4", "3"}, Copied, 4, 5, 8, 4, 3},
      {{"4", "1", "3", "4", "2"}, Copied, 4, 1, 3, 4, 2},
      {{"4", "1", "100", "4", "29"}, Copied, 4, 1, 100, 4, 29},
      {{"-1"}, OutOfRange},
      {{"20"}, OutOfRange},
      {{"4", "0"}, OutOfRange},
      {{"4", "129"}, OutOfRange},
      {{"4", ""}, OutOfRange},
      {{"4", "5", "5"}, OutOfRange},
      {{"4", "5", "4"}, OutOfRange},
      {{"4", "5", "129"}, OutOfRange},
      {{"4", "5", "8", "-1"}, OutOfRange},
      {{"4", "5", "8", "20"}, OutOfRange},
      {{"4", "5", "8", "5", "0"}, NoRoom},
      {{"4", "5", "8", "5", ""}, NoRoom},
      {{"4", "5", "8", "5", "126"}, NoRoom},
      // Fits as typed (120.7 + 7.2), but the voices selected would be 2-10 onto 121-129.
      {{"4", "2.4", "9.6", "5", "120.7"}, NoRoom},
      // Fits when rounded (120 + 8), but not as typed (120.4 + 8.4).
      {{"4", "1", "9.4", "5", "120.4"}, NoRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.answers));
    restore();
    typeAnswers(c.answers);
    h.keys.pressOther();
    ASSERT_EQ(h.run(rangeCopyCommand), Outcome::Returned);
    EXPECT_TRUE(h.keys.scriptEmpty());
    if (c.result == Copied) {
      // Both ends count, so 120 to 128 are nine voices. Reading from before gives the right result
      // for overlapping ranges as well.
      for (int k = 0; k <= c.last - c.first; ++k) {
        at(expected, c.toBank, c.target + k) = at(before, c.fromBank, c.first + k);
      }
    }
    expectStore(c.result == Copied ? c.toBank : -1);
    const std::vector<std::string> messages =
        c.result == Copied ? std::vector<std::string>{rowWith(34, "Range Copied!")}
        : c.result == OutOfRange
            ? std::vector<std::string>{rowWith(18, "Unable to Copy - Bank or Voice Out of Range!")}
            : std::vector<std::string>{
                  rowWith(16, "Unable to Copy - Not enough room at end of file!"),
                  rowWith(17, "Range must be copied to a lower bank position.")};
    // Messages end on row 41, above the pause on 42: one starts at 41, two at 40, with a blank row
    // above the first.
    const int firstRow = 42 - static_cast<int>(messages.size());
    EXPECT_EQ(h.row(firstRow - 1), rowWith(1, ""));
    for (std::size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(h.row(firstRow + static_cast<int>(i)), messages[i]);
    }
  }
}

// Copying 1 to 3 onto 2 to 4 one by one in rising order would put voice 1 in all three places, as
// voice 2 is overwritten before it's read. Voices 1 and 5, next to the target, must stay as they
// were.
TEST_F(CopyCommandsTest, RangeCopyUpwardOverlapShiftsTheRunByOne) {
  typeAnswers({"4", "1", "3", "4", "2"});
  h.keys.pressOther();
  ASSERT_EQ(h.run(rangeCopyCommand), Outcome::Returned);
  const BankStore& store = h.librarian.store;
  EXPECT_EQ(store.voice(4, 1), at(before, 4, 1));
  EXPECT_EQ(voiceName(store.voice(4, 2)), "B04V001   ");
  EXPECT_EQ(voiceName(store.voice(4, 3)), "B04V002   ");
  EXPECT_EQ(voiceName(store.voice(4, 4)), "B04V003   ");
  EXPECT_EQ(store.voice(4, 5), at(before, 4, 5));
}

TEST_F(CopyCommandsTest, RangeCopyDialogueAndItsMessages) {
  h.keys.type("4");
  ASSERT_EQ(h.run(rangeCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), indented(28, "Range Copy Option"));
  EXPECT_EQ(h.row(38), rowWith(1, ""));
  EXPECT_EQ(h.row(39), indented(28, "Bank to Copy From?4"));

  // The five questions need one row more than the window has left below the title, so it scrolls
  // once, and the first question moves from row 39 to 38.
  typeAnswers({"4", "5", "8", "6"});
  h.keys.type("1");
  ASSERT_EQ(h.run(rangeCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(38), indented(28, "Bank to Copy From?4"));
  EXPECT_EQ(h.row(39), indented(28, "Voice to Start from?5"));
  EXPECT_EQ(h.row(40), indented(28, "Last Voice to Copy?8"));
  EXPECT_EQ(h.row(41), indented(28, "Bank to Copy To?6"));
  EXPECT_EQ(h.row(42), indented(28, "Voice to Start Copy To?1"));

  typeAnswers({"4", "5", "8", "6", "1"});
  ASSERT_EQ(h.run(rangeCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(40), rowWith(1, ""));
  EXPECT_EQ(h.row(41), rowWith(34, "Range Copied!"));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
}

// --- Bank Copy ---

TEST_F(CopyCommandsTest, BankCopyAnswers) {
  struct Case {
    std::vector<const char*> answers;
    int fromBank, toBank;  // fromBank -1: refused at the last answer
  };
  // "3.6" and "4" differ as typed, so bank 4 is copied onto itself.
  const Case cases[] = {
      {{"3", "7"}, 3, 7},     {{"0", "19"}, 0, 19}, {{"", "5"}, 0, 5},      {{"19", ""}, 19, 0},
      {{"3.5", "6.5"}, 4, 6}, {{"3.6", "4"}, 4, 4}, {{"-1"}, -1, 0},        {{"20"}, -1, 0},
      {{"3", "-1"}, -1, 0},   {{"3", "20"}, -1, 0}, {{"3", "19.5"}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.answers));
    restore();
    typeAnswers(c.answers);
    h.keys.pressOther();
    ASSERT_EQ(h.run(bankCopyCommand), Outcome::Returned);
    EXPECT_TRUE(h.keys.scriptEmpty());
    if (c.fromBank < 0) {
      expectStore(-1);
      EXPECT_EQ(h.row(41), rowWith(13, "Unable to copy - Bank out of Range!:"));
      continue;
    }
    for (int v = 1; v <= kVoicesPerBank; ++v) {
      at(expected, c.toBank, v) = at(before, c.fromBank, v);
    }
    // The target takes over the source's file name along with its voices, and counts as unsaved.
    expectStore(c.toBank, &fileNames[static_cast<std::size_t>(c.fromBank)]);
    EXPECT_EQ(h.row(41), rowWith(30, "Entire Bank Copied!"));
  }
}

TEST_F(CopyCommandsTest, BankCopyOntoItselfReturnsSilently) {
  // The answers are compared as numbers, so 4.0 and +4 equal 4. No key is queued: a pause here
  // would end the run as Waiting instead of Returned.
  for (const char* target : {"4", "4.0", "+4"}) {
    SCOPED_TRACE(target);
    typeAnswers({"4", target});
    ASSERT_EQ(h.run(bankCopyCommand), Outcome::Returned);
    expectStore(-1);
    for (int row = 41; row <= 42; ++row) EXPECT_EQ(h.row(row), rowWith(1, "")) << row;
  }
}

TEST_F(CopyCommandsTest, BankCopyDialogueAndItsMessages) {
  h.keys.typeLine("3");
  h.keys.type("7");
  ASSERT_EQ(h.run(bankCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), indented(28, "Bank Copy Option"));
  EXPECT_EQ(h.row(38), rowWith(1, ""));
  EXPECT_EQ(h.row(39), indented(28, "Bank to Copy From?3"));
  EXPECT_EQ(h.row(40), indented(28, "Bank to Copy To?7"));

  // Two answers, a blank row, the message and the pause need one row too many, so the second
  // question rises from row 40 to 39. A refusal at the first answer needs no scroll.
  typeAnswers({"3", "7"});
  ASSERT_EQ(h.run(bankCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(39), indented(28, "Bank to Copy To?7"));
  EXPECT_EQ(h.row(40), rowWith(1, ""));
  EXPECT_EQ(h.row(41), rowWith(30, "Entire Bank Copied!"));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));

  h.keys.typeLine("-1");
  ASSERT_EQ(h.run(bankCopyCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(39), indented(28, "Bank to Copy From?-1"));
  EXPECT_EQ(h.row(40), rowWith(1, ""));
  EXPECT_EQ(h.row(41), indented(12, "Unable to copy - Bank out of Range!:"));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
}

TEST_F(CopyCommandsTest, BankCopyBrokenOffAtThePauseStillLeavesTheTargetUnsaved) {
  typeAnswers({"3", "7"});
  // The copy, the unsaved flag and the new name must be in place before the pause; if the flag
  // came after it, Ctrl+C would leave changed voices in a bank that counts as saved.
  h.keys.press(Key{Key::Kind::Interrupt, 0});
  ASSERT_EQ(h.run(bankCopyCommand), Outcome::Interrupted);
  for (int v = 1; v <= kVoicesPerBank; ++v) at(expected, 7, v) = at(before, 3, v);
  expectStore(7, &fileNames[3]);
}

}  // namespace
}  // namespace zem::test
