/*
 * Drives the three thinning commands with scripted keys and checks which voices they mark, what
 * the screens show and whether the bank still counts as saved. A mark gives a voice the blank name
 * and category 0 and leaves its sound, so the tests look for these two values or build the
 * expected bank with blankVoice. Banks are filled with voices that all differ before copies are
 * planted. Keys must be queued before run: where a prompt or pause finds none left, the run ends
 * as Waiting and the screen can be read as it stands.
 */
#include "commands/thin_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/session.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

// Holds the bank number in fillDistinct, with the voice number one byte further; the by-sound
// cases flip the byte after that. All three must lie in the sound part of the record, or the
// sounds would not differ.
constexpr std::size_t kTagByte = 200;
const std::string kBlankName = "----------";

// Every voice of every bank differs from every other one.
void fillDistinct(BankStore& store) {
  for (int b = 0; b <= store.topBank(); ++b) {
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      VoiceRecord& record = store.voice(b, n);
      setVoiceName(record, "B" + std::to_string(b) + "V" + std::to_string(n));
      setVoiceCategory(record, n % 21);
      // Name and category alone would leave the sounds equal, and the by-sound command would then
      // find copies everywhere. The pair of bank and voice number makes each sound different.
      record[kTagByte] = static_cast<std::uint8_t>(b);
      record[kTagByte + 1] = static_cast<std::uint8_t>(n);
    }
  }
}

class ThinTest : public ::testing::Test {
 protected:
  ThinTest() {
    // With a current bank other than 0, a command that worked on bank 0 by mistake would fail
    // these tests.
    h.librarian.currentBank = 2;
    fillDistinct(store());
  }
  BankStore& store() { return h.librarian.store; }
  bool marked(int bank, int n) {
    const VoiceRecord& record = store().voice(bank, n);
    // Category 0 alone proves nothing, since n % 21 also gives it to voices 21, 42 and so on; the
    // name has to be blank as well.
    return voiceName(record) == kBlankName && voiceCategory(record) == 0;
  }
  std::vector<int> markedVoices(int bank) {
    std::vector<int> found;
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      if (marked(bank, n)) found.push_back(n);
    }
    return found;
  }
  std::vector<VoiceRecord> records(int bank) {
    std::vector<VoiceRecord> all;
    for (int n = 1; n <= kVoicesPerBank; ++n) all.push_back(store().voice(bank, n));
    return all;
  }
  // The line answers the question and the other key ends the closing pause, so a complete run
  // gives Returned.
  test::Outcome thinCurrent() {
    h.keys.typeLine("c");
    h.keys.pressOther();
    return h.run(thinDupesCommand);
  }
  // The keys go in the order of the prompts: the choice, the bank to thin, the bank to compare
  // with, then a key for the closing pause.
  test::Outcome thinBetween(std::string_view x, std::string_view y) {
    h.keys.typeLine("b");
    h.keys.typeLine(x);
    h.keys.typeLine(y);
    h.keys.pressOther();
    return h.run(thinDupesCommand);
  }

  test::CommandHarness h;
};

TEST_F(ThinTest, CurrentBankDialogue) {
  test::CommandHarness r;
  r.keys.recordScreens();
  r.keys.typeLine("C");
  // No key is queued for the closing pause, so the run stops there. The question and the wait line
  // are looked up among the recorded screens.
  EXPECT_EQ(r.run(thinDupesCommand), test::Outcome::Waiting);
  const Screen* asking = r.keys.shownWith(39, "Remove Duplicate");
  ASSERT_NE(asking, nullptr);
  EXPECT_EQ(asking->text(37, 1, 53), std::string(27, ' ') + "Thin Out Duplicate Voices ");
  EXPECT_EQ(asking->text(39, 1, 67),
            "Remove Duplicate Voices in Current bank, or Between banks? (C or B)");
  EXPECT_EQ(asking->cursorColumn(), 68);
  const Screen* comparing = r.keys.shownWith(40, "Please wait while comparing voices...");
  ASSERT_NE(comparing, nullptr);
  EXPECT_TRUE(comparing->blink(40, 22));
  EXPECT_EQ(comparing->fg(40, 22), 3);
  // row() is a string counted from 0 while screen columns count from 1, so index 22 is column 23,
  // the cell whose blink is checked next.
  EXPECT_EQ(r.row(38).substr(22, 34), "Duplicates in current bank Marked!");
  EXPECT_FALSE(r.screen().blink(38, 23));
  EXPECT_EQ(r.screen().text(40, 26, 28), "Press Any Key to Continue...");
}

TEST_F(ThinTest, AllButTheLastOfAGroupAreMarkedKeepingTheirSound) {
  // Voices 5, 9 and 20 become one group and the last of them stays. The by-sound command works the
  // other way round and keeps the first.
  const VoiceRecord original = store().voice(2, 20);
  store().voice(2, 5) = original;
  store().voice(2, 9) = original;
  EXPECT_EQ(thinCurrent(), test::Outcome::Returned);
  EXPECT_EQ(markedVoices(2), (std::vector<int>{5, 9}));
  EXPECT_EQ(store().voice(2, 20), original);
  // Comparing the whole record with a blanked copy of the original catches any further byte the
  // command might change.
  VoiceRecord expected = original;
  blankVoice(expected);
  EXPECT_EQ(store().voice(2, 5), expected);
  EXPECT_EQ(store().savedFlag(2), false);
}

TEST_F(ThinTest, NoDuplicatesStillConfirmsAndMarksTheBankChanged) {
  // One parameter byte apart, and the same sound under another name: no copies.
  store().voice(2, 7) = store().voice(2, 6);
  // Voice 7 now has 6's name and category too, so this one bit is all that separates them; a
  // comparison that stopped before byte 255 would mark 6.
  store().voice(2, 7)[255] ^= 1;
  store().voice(2, 9) = store().voice(2, 8);
  setVoiceName(store().voice(2, 9), "Other");
  const std::vector<VoiceRecord> before = records(2);
  EXPECT_EQ(thinCurrent(), test::Outcome::Returned);
  EXPECT_EQ(records(2), before);
  EXPECT_EQ(h.row(38).substr(22, 34), "Duplicates in current bank Marked!");
  EXPECT_EQ(store().savedFlag(2), false);
}

TEST_F(ThinTest, BankOfBlankVoicesLooksTheSameAfterwards) {
  store().fillBlankBanks();
  // Blank voices are copies of one another, but a mark writes the name and category they already
  // have, so no record may change.
  const std::vector<VoiceRecord> before = records(2);
  EXPECT_EQ(thinCurrent(), test::Outcome::Returned);
  EXPECT_EQ(records(2), before);
  EXPECT_EQ(store().savedFlag(2), false);
}

TEST_F(ThinTest, OtherAnswersDoNothing) {
  for (std::string_view answer : {"", "X", "CB"}) {
    test::CommandHarness fresh;
    fresh.keys.typeLine(answer);
    // The answer counts as a whole, so "CB" is not taken for C. Returned with no further key
    // queued shows that no pause follows.
    EXPECT_EQ(fresh.run(thinDupesCommand), test::Outcome::Returned) << answer;
    EXPECT_EQ(fresh.librarian.store.savedFlag(0), true) << answer;
  }
}

TEST_F(ThinTest, BetweenBanksMarksOnlyTheFirstBank) {
  store().voice(3, 100) = store().voice(2, 1);
  // Voice 1 has two copies, far from its own position, and voice 128 has one at the other end of
  // bank 3, so each voice must be compared with the whole bank.
  store().voice(3, 101) = store().voice(2, 1);
  store().voice(3, 1) = store().voice(2, 128);
  store().voice(2, 60) = store().voice(2, 61);  // a copy inside bank 2 is not looked for
  const std::vector<VoiceRecord> other = records(3);
  EXPECT_EQ(thinBetween("2", "3"), test::Outcome::Returned);
  EXPECT_EQ(markedVoices(2), (std::vector<int>{1, 128}));
  EXPECT_EQ(records(3), other);
  EXPECT_EQ(store().savedFlag(2), false);
  // Bank 3 was written through voice() by the fixture and above, yet counts as saved: such writes
  // leave the flag alone, so a cleared flag comes from the command.
  EXPECT_EQ(store().savedFlag(3), true);
  EXPECT_NE(h.row(38).find("Duplicates in bank have been marked!"), std::string::npos);
}

TEST_F(ThinTest, BetweenBanksRoundsANumberThatPasses) {
  store().voice(3, 5) = store().voice(2, 9);
  store().voice(4, 5) = store().voice(2, 10);
  // 2.5 becomes 2, the even neighbour, and 3.4 becomes 3. Rounding 2.5 up would leave voice 9
  // unmarked, and taking 3.4 for 4 would mark voice 10 instead.
  EXPECT_EQ(thinBetween("2.5", "3.4"), test::Outcome::Returned);
  EXPECT_EQ(markedVoices(2), (std::vector<int>{9}));
}

TEST_F(ThinTest, BanksOutsideTheStoreAreRefused) {
  const std::string top = std::to_string(store().topBank());
  // The range is checked on the number as typed: the top bank plus 0.1 would round to the top bank
  // and -0.4 to bank 0, and both are refused all the same.
  const std::string pastTop = std::to_string(store().topBank()) + ".1";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-0.4", "3"}, {"2", "-1"}, {pastTop, "2"}, {"2", pastTop}};
  for (const auto& [x, y] : cases) {
    test::CommandHarness fresh;
    fresh.keys.typeLine("B");
    fresh.keys.typeLine(x);
    fresh.keys.typeLine(y);
    // The error message has a pause of its own, and no key is queued for it.
    EXPECT_EQ(fresh.run(thinDupesCommand), test::Outcome::Waiting) << x << " " << y;
    EXPECT_EQ(fresh.row(40).substr(29, 21), "Error - No such Bank!") << x << " " << y;
    EXPECT_EQ(fresh.row(42).substr(25, 28), "Press Any Key to Continue...");
    EXPECT_EQ(fresh.librarian.store.savedFlag(2), true);
  }
}

TEST_F(ThinTest, BetweenBankPromptsAskWithQuestionMarks) {
  h.keys.typeLine("B");
  h.keys.typeLine("2");
  EXPECT_EQ(h.run(thinDupesCommand), test::Outcome::Waiting);
  EXPECT_EQ(h.row(40).substr(0, 48), "Enter Bank to remove Duplicate Voices from - ? 2");
  EXPECT_EQ(h.row(41).substr(0, 36), "Enter Bank to compare Voices to - ? ");
  // The second prompt is 36 characters long with its last blank, so its answer starts in column
  // 37.
  EXPECT_EQ(h.screen().cursorColumn(), 37);
}

// The same bank on both sides is thinned as inside the bank on show, not wiped out.
TEST_F(ThinTest, SameBankTwiceThinsThatBank) {
  // 2.4 becomes 2, so whether both banks are the same has to be decided after rounding. Comparing
  // each voice of bank 2 with all of bank 2 would mark every one, as each equals itself.
  for (std::string_view second : {"2", "2.4"}) {
    test::CommandHarness fresh;
    BankStore& s = fresh.librarian.store;
    fillDistinct(s);
    s.voice(2, 5) = s.voice(2, 20);
    s.voice(2, 9) = s.voice(2, 20);
    const VoiceRecord last = s.voice(2, 20);
    fresh.keys.typeLine("B");
    fresh.keys.typeLine("2");
    fresh.keys.typeLine(second);
    fresh.keys.pressOther();
    EXPECT_EQ(fresh.run(thinDupesCommand), test::Outcome::Returned);
    std::vector<int> found;
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      if (voiceName(s.voice(2, n)) == kBlankName) found.push_back(n);
    }
    EXPECT_EQ(found, (std::vector<int>{5, 9})) << second;
    EXPECT_EQ(s.voice(2, 20), last);
    EXPECT_EQ(s.savedFlag(2), false);
    EXPECT_EQ(s.savedFlag(0), true);
    EXPECT_NE(fresh.row(38).find("Duplicates in bank have been marked!"), std::string::npos);
  }
}

TEST_F(ThinTest, PauseBrokenOffByCtrlCStillLeavesTheBankUnsaved) {
  store().voice(2, 9) = store().voice(2, 5);
  h.keys.typeLine("c");
  // The break comes at the closing pause, when the marks are already made. A flag cleared only
  // after the pause would leave changed voices in a bank that counts as saved.
  h.keys.press(Key{Key::Kind::Interrupt, 0});
  ASSERT_EQ(h.run(thinDupesCommand), test::Outcome::Interrupted);
  EXPECT_TRUE(marked(2, 5));
  EXPECT_EQ(store().savedFlag(2), false);
}

// Thin by Sound: a voice is marked when an earlier voice of the bank on show has its sound.
struct SoundCase {
  const char* what;
  std::vector<std::vector<int>> groups;  ///< each voice of a group gets its first voice's sound
  std::vector<int> exact;                ///< voices that get their first voice's name too
  std::vector<int> changedByte;          ///< voices with one sound byte changed afterwards
  std::vector<int> marked;
};

bool listed(const std::vector<int>& voices, int n) {
  return std::find(voices.begin(), voices.end(), n) != voices.end();
}

std::vector<VoiceRecord> bankRecords(const BankStore& store, int bank) {
  std::vector<VoiceRecord> all;
  for (int n = 1; n <= kVoicesPerBank; ++n) all.push_back(store.voice(bank, n));
  return all;
}

TEST(ThinBySound, MarksEveryVoiceWhoseSoundAnEarlierOneHas) {
  // In the third case the sound is planted from 90 into 12, yet the place in the bank decides: 12
  // comes first and stays, 90 is marked.
  const SoundCase cases[] = {
      {"other names and categories", {{5, 9, 20}}, {}, {}, {9, 20}},
      {"exact copies", {{3, 70}, {100, 128}}, {70, 128}, {}, {70, 128}},
      {"a copy below its original", {{90, 12}}, {}, {}, {90}},
      {"one parameter byte apart", {{6, 7}, {30, 31}}, {}, {7, 31}, {}},
      {"no duplicates", {}, {}, {}, {}},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::CommandHarness h;
    BankStore& s = h.librarian.store;
    fillDistinct(s);
    h.librarian.currentBank = 2;
    for (const std::vector<int>& group : c.groups) {
      // A copy of the record, since the loop also visits the group's first voice, and std::copy
      // may not copy a range onto itself.
      const VoiceRecord first = s.voice(2, group.front());
      for (int n : group) {
        VoiceRecord& record = s.voice(2, n);
        if (listed(c.exact, n)) {
          record = first;
        } else {
          // Copying starts at kSoundStart, so the voice keeps its own name and category and is a
          // copy by sound only.
          std::copy(first.begin() + kSoundStart, first.end(), record.begin() + kSoundStart);
        }
        // Must follow the copying, which would overwrite an earlier change. In the fourth case 7
        // and 31 end up one bit away from 6 and 30.
        if (listed(c.changedByte, n)) record[kTagByte + 2] ^= 1;
      }
    }
    // Taken after the copies are planted and before the command runs. With the marks added, it
    // shows both that marked voices keep their sound and that no other voice changed.
    std::vector<VoiceRecord> expected = bankRecords(s, 2);
    for (int n : c.marked) blankVoice(expected[static_cast<std::size_t>(n - 1)]);
    const std::vector<VoiceRecord> other = bankRecords(s, 3);

    h.keys.pressOther();
    EXPECT_EQ(h.run(thinBySoundCommand), test::Outcome::Returned);
    EXPECT_EQ(bankRecords(s, 2), expected);
    EXPECT_EQ(bankRecords(s, 3), other) << "only the bank on show";
    EXPECT_EQ(s.savedFlag(2), false);
    EXPECT_EQ(s.savedFlag(3), true);
  }
}

TEST_F(ThinTest, BySoundDialogue) {
  h.keys.recordScreens();
  // This command asks no question, so without a single key it runs through to the closing pause.
  EXPECT_EQ(h.run(thinBySoundCommand), test::Outcome::Waiting);
  const Screen* comparing = h.keys.shownWith(39, "Please wait while comparing voices...");
  ASSERT_NE(comparing, nullptr);
  EXPECT_EQ(comparing->text(37, 1, 80), test::rowWith(24, "Thin Out Voices of the Same Sound"));
  EXPECT_TRUE(comparing->blink(39, 22));
  EXPECT_EQ(h.row(37), std::string(80, ' '));
  EXPECT_EQ(h.row(38), test::rowWith(16, "Voices of the same sound in current bank Marked!"));
  EXPECT_FALSE(h.screen().blink(38, 16));
  EXPECT_EQ(h.row(40), test::rowWith(26, "Press Any Key to Continue..."));
}

TEST_F(ThinTest, BySoundOnABankOfBlankVoicesMarksAllButTheFirstAndLooksTheSame) {
  store().fillBlankBanks();
  const std::vector<VoiceRecord> before = records(2);
  h.keys.pressOther();
  EXPECT_EQ(h.run(thinBySoundCommand), test::Outcome::Returned);
  EXPECT_EQ(records(2), before);
  // The records look the same whether or not marks were made, so the cleared flag is what shows
  // that the command went through.
  EXPECT_EQ(store().savedFlag(2), false);
}

TEST_F(ThinTest, BySoundPauseBrokenOffByCtrlCStillLeavesTheBankUnsaved) {
  store().voice(2, 9) = store().voice(2, 5);
  h.keys.press(Key{Key::Kind::Interrupt, 0});
  ASSERT_EQ(h.run(thinBySoundCommand), test::Outcome::Interrupted);
  // The later voice is marked and the earlier stays; thinDupesCommand marks 5 for the same pair.
  EXPECT_TRUE(marked(2, 9));
  EXPECT_FALSE(marked(2, 5));
  EXPECT_EQ(store().savedFlag(2), false);
}

// Thin Near over a bank of voices far apart, with a chain planted in it: 10, then 20 five bytes
// from it, 30 five bytes further, 40 five more, each in bytes of its own; 50 has 20's sound.
struct NearBank {
  NearBank() {
    h.librarian.currentBank = 2;
    BankStore& store = h.librarian.store;
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      store.voice(2, n) =
          fixtures::makeVoice("V" + std::to_string(n), n % 21, static_cast<std::uint32_t>(500 + n));
    }
    const auto soundOf = [&store](int from, int to) {
      std::copy(store.voice(2, from).begin() + kSoundStart, store.voice(2, from).end(),
                store.voice(2, to).begin() + kSoundStart);
    };
    // Each voice starts as a copy of the one ten below it, so the order must be ascending. 20
    // changes sound bytes 0 to 4, 30 bytes 5 to 9 and 40 bytes 10 to 14. No byte is changed twice,
    // so distances add up: 10 to 30 is 10 bytes, 10 to 40 is 15.
    for (const int n : {20, 30, 40}) {
      soundOf(n - 10, n);
      const auto first = static_cast<std::size_t>(n / 2 - 10);  // 0, 5, 10
      // XOR with a value other than 0 is sure to change the byte; storing a fixed value might
      // leave it as it was.
      for (std::size_t i = first; i < first + 5; ++i) store.voice(2, n)[kSoundStart + i] ^= 0x81;
    }
    // 50 is therefore 0 bytes from 20, 5 from 10 and from 30, and 10 from 40.
    soundOf(20, 50);
    before = bankRecords(store, 2);
  }
  std::vector<int> marked() const {
    std::vector<int> found;
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      const VoiceRecord& record = h.librarian.store.voice(2, n);
      if (voiceName(record) == kBlankName && voiceCategory(record) == 0) found.push_back(n);
    }
    return found;
  }
  test::Outcome thinNear(std::string_view limit) {
    h.keys.typeLine(limit);
    h.keys.pressOther();
    return h.run(thinNearCommand);
  }
  test::CommandHarness h;
  std::vector<VoiceRecord> before;
};

// Going up the bank, a voice within the limit of an earlier leader is marked; otherwise it becomes
// a leader. A marked voice does not lead: at limit 10, voices 20, 30 and 50 join 10, while 40 is
// 15 from 10 and stays, although it is only 5 from the marked 30. At 15 it joins too.
TEST(ThinNear, MarksWhatTheGroupingRuleJoinsToAnEarlierLeader) {
  const struct {
    const char* typed;
    std::vector<int> marked;
  } cases[] = {
      {"", {20, 40, 50}},                   // Enter alone: 8 bytes; 30 is 10 from 10 and leads 40
      {"8", {20, 40, 50}},  {"4.5", {50}},  // 4, the even neighbour: only the equal sound
      {"10", {20, 30, 50}}, {"15", {20, 30, 40, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    NearBank bank;
    EXPECT_EQ(bank.thinNear(c.typed), test::Outcome::Returned);
    EXPECT_EQ(bank.marked(), c.marked);
    std::vector<VoiceRecord> expected = bank.before;
    for (const int n : c.marked) blankVoice(expected[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(bankRecords(bank.h.librarian.store, 2), expected) << "a mark keeps the sound";
    EXPECT_FALSE(bank.h.librarian.store.savedFlag(2));
    EXPECT_TRUE(bank.h.librarian.store.savedFlag(3)) << "only the bank on show";
  }
}

TEST(ThinNear, Dialogue) {
  NearBank bank;
  test::CommandHarness& h = bank.h;
  h.keys.recordScreens();
  // The empty line takes the default limit, and with no key after it the run stops at the closing
  // pause.
  h.keys.typeLine("");
  EXPECT_EQ(h.run(thinNearCommand), test::Outcome::Waiting);
  const Screen* asking = h.keys.shownWith(39, "Most Bytes");
  ASSERT_NE(asking, nullptr);
  EXPECT_EQ(asking->text(37, 1, 80), test::rowWith(30, "Thin Out Near-Copies"));
  EXPECT_EQ(asking->text(39, 1, 80),
            test::rowWith(1, std::string(27, ' ') + "Most Bytes That May Differ (1 - 32)?"));
  EXPECT_EQ(h.row(38), test::rowWith(22, "Near-copies in current bank Marked!"));
  EXPECT_EQ(h.row(40), test::rowWith(26, "Press Any Key to Continue..."));
}

TEST(ThinNear, RefusedLimitsAndEscChangeNothing) {
  // 0 and 33 lie just outside the range of 1 to 32, and 32.6 is too large whether it is rounded
  // first or not.
  for (const char* typed : {"0", "33", "-2", "32.6"}) {
    SCOPED_TRACE(typed);
    NearBank bank;
    bank.h.keys.typeLine(typed);
    EXPECT_EQ(bank.h.run(thinNearCommand), test::Outcome::Waiting);
    EXPECT_EQ(bank.h.row(41),
              test::rowWith(14, "That doesn't look quite right to me...Try that again."));
    EXPECT_EQ(bankRecords(bank.h.librarian.store, 2), bank.before);
    EXPECT_TRUE(bank.h.librarian.store.savedFlag(2));
  }
  NearBank bank;
  // Without Enter the 8 is still being typed when Esc comes, so the command ends before it has a
  // limit to work with.
  bank.h.keys.type("8");
  bank.h.keys.press(Key{Key::Kind::Escape, 0});
  EXPECT_EQ(bank.h.run(thinNearCommand), test::Outcome::Cancelled);
  EXPECT_EQ(bankRecords(bank.h.librarian.store, 2), bank.before);
  EXPECT_TRUE(bank.h.librarian.store.savedFlag(2));
}

}  // namespace
}  // namespace zem
