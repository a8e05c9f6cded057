/*
 * Drives sortBankCommand with typed answers and checks its screen dialogue, the order it gives a
 * bank and the copy it leaves in the scratch bank. The fixture fills bank 2 with blank voices
 * whose tag byte holds their starting place; a test overwrites some of them, calls sort and reads
 * the tags to see where each record went. The dialogue tests queue only the answer and so stop at
 * the closing prompt, while the fixture's sort queues one more key and lets the command return.
 */
#include "commands/sort_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/session.h"

namespace zem {
namespace {

constexpr std::size_t kTagByte = 200;  // a parameter byte that tells the records apart

// The tag is cut to one byte: places 1 to 128 stay distinct, but 256 would become 0.
VoiceRecord voiceOf(std::string_view name, int category, int tag) {
  VoiceRecord record{};
  setVoiceName(record, name);
  setVoiceCategory(record, category);
  record[kTagByte] = static_cast<std::uint8_t>(tag);
  return record;
}

class SortTest : public ::testing::Test {
 protected:
  SortTest() {
    bank = 2;
    h.librarian.currentBank = bank;
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      // The tag has to survive blankVoice, because the tie checks tell blank voices with equal
      // names apart by it.
      VoiceRecord blank = voiceOf("", 0, n);
      blankVoice(blank);
      voice(n) = blank;
    }
  }
  VoiceRecord& voice(int n) { return h.librarian.store.voice(bank, n); }
  int tag(int n) { return voice(n)[kTagByte]; }
  std::vector<VoiceRecord> records() {
    std::vector<VoiceRecord> all;
    for (int n = 1; n <= kVoicesPerBank; ++n) all.push_back(voice(n));
    return all;
  }
  // Both inputs are queued before the run: the answer line first, then the key that ends the
  // closing message.
  test::Outcome sort(std::string_view answer) {
    h.keys.typeLine(answer);
    h.keys.pressOther();
    return h.run(sortBankCommand);
  }
  // Compares with the bank as it is after the sort, so the scratch bank must hold the sorted
  // order, not the earlier one. A failed ASSERT leaves only this helper; the calling test goes on.
  void expectScratchHoldsBank() {
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      ASSERT_EQ(h.librarian.store.voice(h.librarian.store.scratchBank(), n), voice(n)) << n;
    }
  }

  test::CommandHarness h;
  int bank;
};

TEST_F(SortTest, DialogueOfANameSort) {
  test::CommandHarness r;
  r.keys.recordScreens();
  r.keys.typeLine("A");
  EXPECT_EQ(r.run(sortBankCommand), test::Outcome::Waiting);
  const Screen* asking = r.keys.shownWith(37, "Bank Sort Option");
  ASSERT_NE(asking, nullptr);
  EXPECT_EQ(asking->text(37, 1, 45), std::string(28, ' ') + "Bank Sort Option ");
  EXPECT_EQ(asking->text(39, 1, 55), std::string(23, ' ') + "Sort Type (A=Alph C=Catagory)?  ");
  // 23 blanks and the 32 characters of the question end in column 55, so the cursor stands on the
  // second blank after the question mark.
  EXPECT_EQ(asking->cursorColumn(), 55);
  const Screen* waiting = r.keys.shownWith(38, "Please Wait While Sorting");
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->text(38, 1, 51), std::string(25, ' ') + "Please Wait While Sorting ");
  EXPECT_TRUE(waiting->blink(38, 26));
  EXPECT_EQ(waiting->fg(38, 26), 3);
  EXPECT_EQ(r.keys.beeps(), 1);
  EXPECT_EQ(r.screen().text(38, 30, 20), "Bank Sorted By Name!");
  EXPECT_FALSE(r.screen().blink(38, 30));
  EXPECT_EQ(r.screen().fg(38, 30), 3);
  EXPECT_EQ(r.screen().text(39, 26, 28), "Press Any Key to Continue...");
}

TEST_F(SortTest, DialogueOfACategorySort) {
  test::CommandHarness r;
  r.keys.recordScreens();
  r.keys.typeLine("c");
  EXPECT_EQ(r.run(sortBankCommand), test::Outcome::Waiting);
  const Screen* waiting = r.keys.shownWith(38, "Please Wait While Sorting");
  ASSERT_NE(waiting, nullptr);
  // Only the category sort puts three dots after this message, which makes the compared text 54
  // columns long instead of 51.
  EXPECT_EQ(waiting->text(38, 1, 54), std::string(25, ' ') + "Please Wait While Sorting... ");
  EXPECT_TRUE(waiting->blink(38, 26));
  EXPECT_EQ(r.screen().text(38, 28, 24), "Bank Sorted by Category!");
  EXPECT_EQ(r.keys.beeps(), 1);
}

TEST_F(SortTest, OtherAnswersChangeNothing) {
  for (std::string_view answer : {"N", "", "AC", " B"}) {
    test::CommandHarness fresh;
    fresh.keys.typeLine(answer);
    // No further key is queued, so Returned also shows that these answers lead to no closing
    // prompt.
    EXPECT_EQ(fresh.run(sortBankCommand), test::Outcome::Returned) << answer;
    EXPECT_EQ(fresh.librarian.store.savedFlag(0), true) << answer;
    EXPECT_EQ(fresh.keys.beeps(), 0) << answer;
  }
}

TEST_F(SortTest, BlankBankStaysAsItIsButIsMarkedChanged) {
  const std::vector<VoiceRecord> before = records();
  // Both sorts use the same harness, so the second pass shows only that the flag stays false, not
  // that it changes.
  for (std::string_view answer : {"a", "C"}) {
    EXPECT_EQ(sort(answer), test::Outcome::Returned);
    EXPECT_EQ(records(), before) << answer;
    EXPECT_EQ(h.librarian.store.savedFlag(bank), false);
    EXPECT_EQ(h.librarian.store.savedFlag(0), true);
    expectScratchHoldsBank();
  }
}

TEST_F(SortTest, NamesCompareAsBytesWithoutFoldingCase) {
  voice(3) = voiceOf("bass", 5, 1);
  voice(50) = voiceOf("Bass", 5, 2);
  voice(100) = voiceOf(" Bass", 5, 3);
  EXPECT_EQ(sort("A"), test::Outcome::Returned);
  // By byte value a blank (32) comes before '-' (45), 'B' (66) and 'b' (98), so " Bass" passes in
  // front of the 125 voices named with dashes and the other two go behind them.
  EXPECT_EQ(voiceName(voice(1)), " Bass     ");
  EXPECT_EQ(voiceName(voice(2)), "----------");
  EXPECT_EQ(voiceName(voice(127)), "Bass      ");
  EXPECT_EQ(voiceName(voice(128)), "bass      ");
  expectScratchHoldsBank();
}

TEST_F(SortTest, EqualNamesKeepTheirOrderWhateverTheCategory) {
  voice(4) = voiceOf("Pad", 3, 40);
  voice(10) = voiceOf("Pad", 1, 100);
  EXPECT_EQ(sort("A"), test::Outcome::Returned);
  // The voice from place 4 stays ahead of the one from place 10 although its category is higher;
  // breaking ties by category would swap them.
  EXPECT_EQ(tag(127), 40);
  EXPECT_EQ(tag(128), 100);
  // The blank voices keep their order among themselves too.
  for (int n = 1; n < 126; ++n) ASSERT_LT(tag(n), tag(n + 1)) << n;
}

TEST_F(SortTest, CategorySortKeepsTheBankOrderWithinACategory) {
  const int categories[] = {5, 0, 5, 2};
  for (int n = 1; n <= kVoicesPerBank; ++n) {
    voice(n) = voiceOf("Zz" + std::to_string(200 - n), n <= 4 ? categories[n - 1] : 7, n);
  }
  EXPECT_EQ(sort("C"), test::Outcome::Returned);
  // Categories 0, 2, 5, 5 bring tags 2, 4, 1, 3 to the front. Tags 1 and 3 are named Zz199 and
  // Zz197, so breaking the tie by name would put 3 first.
  EXPECT_EQ(tag(1), 2);
  EXPECT_EQ(tag(2), 4);
  EXPECT_EQ(tag(3), 1);
  EXPECT_EQ(tag(4), 3);
  for (int n = 5; n <= kVoicesPerBank; ++n) ASSERT_EQ(tag(n), n) << n;
}

// Keys at or above the old end markers sort in their place like any other.
TEST_F(SortTest, KeysBeyondTheOldEndMarkersSort) {
  voice(1) = voiceOf("zzzzzzzzzz", 22, 1);
  // The literal is in two pieces because a hex escape takes in all hex digits that follow it, and
  // a, b and c are such digits.
  voice(2) = voiceOf(
      "\xff"
      "abc",
      255, 2);
  voice(3) = voiceOf("{", 21, 3);
  voice(4) = voiceOf("zzzzzzzzzz", 3, 4);
  voice(5) = voiceOf("Zed", 22, 5);
  EXPECT_EQ(sort("A"), test::Outcome::Returned);
  EXPECT_EQ(h.screen().text(38, 30, 20), "Bank Sorted By Name!");
  EXPECT_EQ(tag(124), 5);
  EXPECT_EQ(tag(125), 1);
  EXPECT_EQ(tag(126), 4);
  EXPECT_EQ(tag(127), 3);
  EXPECT_EQ(tag(128), 2);
  expectScratchHoldsBank();

  // Starts from the result of the name sort, where tag 5 already stands before tag 1. Both have
  // category 22, so they now come out as 5, 1, the reverse of their first places.
  EXPECT_EQ(sort("C"), test::Outcome::Returned);
  EXPECT_EQ(tag(124), 4);
  EXPECT_EQ(tag(125), 3);
  EXPECT_EQ(tag(126), 5);
  EXPECT_EQ(tag(127), 1);
  EXPECT_EQ(tag(128), 2);
  expectScratchHoldsBank();
}

// Keys drawn from few values so that ties are common, over every byte value.
TEST_F(SortTest, RandomBanksComeOutOrderedStableAndComplete) {
  // The fixed seed brings a failing round back on the next run.
  std::mt19937 random(20240611);
  const std::string alphabet = std::string(" -Aaz{") + '\x7f' + '\x80' + '\xff';
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 3);
  std::uniform_int_distribution<int> category(0, 255);
  for (int round = 0; round < 20; ++round) {
    for (int n = 1; n <= kVoicesPerBank; ++n) {
      std::string name;
      for (int k = length(random); k > 0; --k) name += alphabet[letter(random)];
      // Even rounds sort by name, with categories 0 to 3; odd rounds sort by category over all 256
      // values. Tags rise along the bank before each sort, which the check for ties relies on.
      voice(n) = voiceOf(name, category(random) % (round % 2 ? 256 : 4), n);
      voice(n)[kTagByte + 1] = static_cast<std::uint8_t>(random());
    }
    const bool byName = round % 2 == 0;
    std::vector<VoiceRecord> before = records();
    EXPECT_EQ(sort(byName ? "A" : "C"), test::Outcome::Returned);
    std::vector<VoiceRecord> after = records();
    const auto key = [byName](const VoiceRecord& record) {
      return byName ? voiceName(record) : std::string(1, static_cast<char>(record[kCategoryByte]));
    };
    const auto keyLess = [&key](const VoiceRecord& a, const VoiceRecord& b) {
      const std::string ka = key(a);
      const std::string kb = key(b);
      // A plain char may be signed, which would put 0xff before 0x00, so the bytes are compared as
      // unsigned.
      return std::lexicographical_compare(
          ka.begin(), ka.end(), kb.begin(), kb.end(), [](char x, char y) {
            return static_cast<std::uint8_t>(x) < static_cast<std::uint8_t>(y);
          });
    };
    for (std::size_t i = 1; i < after.size(); ++i) {
      ASSERT_FALSE(keyLess(after[i], after[i - 1])) << "round " << round << " at " << i;
      if (key(after[i]) == key(after[i - 1])) {
        ASSERT_LT(after[i - 1][kTagByte], after[i][kTagByte]) << "round " << round;
      }
    }
    // Sorting both copies by their whole contents removes the order, so equality means that no
    // record was lost, doubled or altered.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    ASSERT_EQ(after, before) << "round " << round;
    expectScratchHoldsBank();
  }
}

}  // namespace
}  // namespace zem
