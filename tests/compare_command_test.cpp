/*
 * Checks the voice comparison dialogue by scripting key presses, running the command and reading
 * back the screen rows it leaves. The fixture fills a store with distinct voices, plants a few
 * copies and near copies, and keeps a snapshot, so each expected verdict follows from known data.
 * A run that uses up its keys ends as Waiting, which lets a test look at a half-finished dialogue;
 * a run given every answer and the final key press ends as Returned. The larger tests finish by
 * comparing the store with the snapshot.
 */
#include "commands/compare_command.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/session.h"
#include "support/voice_fixture.h"
#include "text/text_forms.h"

namespace zem::test {
namespace {

// The constructor plants the copy of voice 3 at voice 17 in this bank, and the between-banks case
// 3, 3, 3, 17 spells the bank out, so changing this value means changing that case too.
constexpr int kBank = 3;  // the current bank

// The centred text as a whole row.
std::string centred(std::string_view text) {
  // Expected rows get their column from centreColumn, so the literal columns in the pause and
  // dialogue tests are what pin the centring itself: a 26-character verdict on an 80-column row
  // starts at (80 - 26) / 2 = 27.
  return rowWith(centreColumn(text), text);
}

const std::string kBlankRow = rowWith(1, "");
const std::string kOutOfRange = centred("Error - Selections out of Range!");

class CompareCommandTest : public ::testing::Test {
 protected:
  CompareCommandTest() {
    BankStore& store = h.librarian.store;
    // The fill must come before the copies below, since it makes every voice different and leaves
    // the planted copies as the only matches between two places.
    fillDistinctVoices(store);
    h.librarian.currentBank = kBank;
    store.voice(kBank, 17) = store.voice(kBank, 3);
    // Voices 21 to 23 differ in the name only, or in the category byte only.
    store.voice(kBank, 21) = store.voice(kBank, 20);
    setVoiceName(store.voice(kBank, 21), "Other");
    store.voice(kBank, 22) = store.voice(kBank, 20);
    setVoiceCategory(store.voice(kBank, 22), voiceCategory(store.voice(kBank, 20)) + 1);
    // Joins the two ends of the store, so one matching case exercises both the lowest and the
    // highest valid bank and voice numbers.
    store.voice(19, 128) = store.voice(0, 1);
    // Taken after all the edits above; an earlier snapshot would make the untouched check fail on
    // the fixture's own changes.
    before = allVoices(store);
  }

  // Compare Voice never changes anything.
  void expectStoreUntouched() const {
    const BankStore& store = h.librarian.store;
    EXPECT_TRUE(allVoices(store) == before);
    for (int bank = 0; bank <= store.topBank(); ++bank) {
      EXPECT_EQ(store.savedFlag(bank), true) << bank;
    }
    EXPECT_EQ(h.librarian.currentBank, kBank);
  }

  // Only queues the lines; nothing reads them until the next run.
  void typeAnswers(const std::vector<const char*>& answers) {
    for (const char* answer : answers) h.keys.typeLine(answer);
  }

  CommandHarness h;
  std::vector<VoiceRecord> before;
};

TEST_F(CompareCommandTest, OnlyCOrBInEitherCaseStartsAComparison) {
  // The quoted answer keeps its trailing blank and is refused, while the unquoted " b " further
  // down is accepted.
  for (const char* choice : {"X", "", "CB", "c b", "\"C \""}) {
    SCOPED_TRACE(choice);
    h.keys.typeLine(choice);
    ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Returned);
    EXPECT_EQ(h.row(39), rowWith(1, std::string("  Compare Voices in Current Bank, or Between "
                                                "Banks? (C or B)") +
                                        choice));
    for (int row = 40; row <= 42; ++row) EXPECT_EQ(h.row(row), kBlankRow) << row;
  }
  for (const char* choice : {"c", "C", " b ", "B"}) {
    SCOPED_TRACE(choice);
    h.keys.typeLine(choice);
    // No voice or bank number is queued, so an accepted choice shows itself by stopping at the
    // first question.
    ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Waiting);
    EXPECT_EQ(h.row(37).substr(0, 5), "Enter");
  }
  expectStoreUntouched();
}

TEST_F(CompareCommandTest, WithinTheCurrentBank) {
  struct Case {
    const char* first;
    const char* second;
    const char* line;  // none: refused
  };
  // A fraction selects a voice but does not widen the range: 2.5 matches voice 2, yet 128.5 is
  // refused. An empty answer is refused like 0. Voices 21 and 22 show that a differing name or
  // category alone prevents a match.
  const Case cases[] = {
      {"3", "17", "Voices  3 and  17 Match!!!"},
      {"5", "5", "Voices  5 and  5 Match!!!"},
      {"1", "128", "Voices  1 and  128 Do Not Match!"},
      {"20", "21", "Voices  20 and  21 Do Not Match!"},
      {"20", "22", "Voices  20 and  22 Do Not Match!"},
      {"2.5", "2", "Voices  2.5 and  2 Match!!!"},
      {"16.5", "17.5", "Voices  16.5 and  17.5 Do Not Match!"},
      {"0", "5", nullptr},
      {"5", "129", nullptr},
      {"-1", "5", nullptr},
      {"", "5", nullptr},
      {"128.5", "5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    typeAnswers({"c", c.first, c.second});
    h.keys.pressOther();
    ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Returned);
    // Holds for refused cases as well: with 0 and 5, the second number is still asked for and read
    // before the error appears.
    EXPECT_TRUE(h.keys.scriptEmpty());
    EXPECT_EQ(h.row(37),
              rowWith(1, std::string("Enter First Voice Number (1 - 128) - ? ") + c.first));
    EXPECT_EQ(h.row(38),
              rowWith(1, std::string("Enter Second Voice Number (1 - 128) -? ") + c.second));
    if (c.line == nullptr) {
      // The error takes the row right below the two questions, whereas a verdict leaves that row
      // blank and comes one lower.
      EXPECT_EQ(h.row(39), kOutOfRange);
    } else {
      EXPECT_EQ(h.row(39), kBlankRow);
      EXPECT_EQ(h.row(40), centred(c.line));
    }
  }
  expectStoreUntouched();
}

TEST_F(CompareCommandTest, PausesFollowTheirLinesDirectly) {
  // No key is queued for the pause, so the run stops there with the prompt still on screen.
  typeAnswers({"c", "3", "17"});
  ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(40), rowWith(27, "Voices  3 and  17 Match!!!"));
  EXPECT_EQ(h.row(41), rowWith(26, "Press Any Key to Continue..."));

  typeAnswers({"c", "0", "17"});
  ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(39), rowWith(24, "Error - Selections out of Range!"));
  EXPECT_EQ(h.row(40), rowWith(26, "Press Any Key to Continue..."));
}

TEST_F(CompareCommandTest, BetweenBanks) {
  struct Case {
    std::vector<const char*> answers;  // first bank, first voice, second bank, second voice
    const char* line;                  // none: refused
  };
  // An empty bank answer counts as bank 0 and is accepted, but an empty voice answer is out of
  // range. Bank 2.5 selects bank 2, while 19.5 is refused although bank 19 is valid.
  const Case cases[] = {
      {{"2", "3", "4", "5"}, "Voices  2- 3 and  4- 5 Do Not Match!"},
      {{"0", "1", "19", "128"}, "Voices  0- 1 and  19- 128 Match!!!"},
      {{"", "7", "", "7"}, "Voices  0- 7 and  0- 7 Match!!!"},
      {{"3", "3", "3", "17"}, "Voices  3- 3 and  3- 17 Match!!!"},
      {{"2.5", "3", "2", "3"}, "Voices  2.5- 3 and  2- 3 Match!!!"},
      {{"-1", "1", "0", "1"}, nullptr},
      {{"20", "1", "0", "1"}, nullptr},
      {{"0", "1", "19.5", "1"}, nullptr},
      {{"0", "0", "0", "1"}, nullptr},
      {{"0", "1", "0", "129"}, nullptr},
      {{"0", "", "0", "1"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line == nullptr ? "refused" : c.line);
    h.keys.typeLine("b");
    typeAnswers(c.answers);
    h.keys.pressOther();
    ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Returned);
    // Every number is typed before the first one is tested.
    EXPECT_TRUE(h.keys.scriptEmpty());
    // A refusal leaves the fourth question standing above the error; a verdict has that row
    // blanked. Either message then lands on row 41.
    EXPECT_EQ(h.row(40), c.line == nullptr ? rowWith(1, std::string("Enter Second Voice Number "
                                                                    "(1 - 128) -? ") +
                                                            c.answers[3])
                                           : kBlankRow);
    EXPECT_EQ(h.row(41), c.line == nullptr ? kOutOfRange : centred(c.line));
  }
  expectStoreUntouched();
}

TEST_F(CompareCommandTest, DialogueRows) {
  // Typed without Enter, so the choice is echoed but not yet taken, and the opening screen can be
  // read.
  h.keys.type("b");
  ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(30, "Compare Voice Option"));
  EXPECT_EQ(h.row(38), kBlankRow);
  EXPECT_EQ(h.row(39),
            "  Compare Voices in Current Bank, or Between Banks? (C or B)b" + std::string(19, ' '));

  // Each run starts the dialogue afresh, so the choice is typed again. Holding back Enter after
  // the 5 keeps all four questions visible, before a verdict blanks row 40.
  typeAnswers({"b", "2", "3", "4"});
  h.keys.type("5");
  ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(1, "Enter Bank containing First Voice Number -? 2"));
  EXPECT_EQ(h.row(38), rowWith(1, "Enter First Voice Number (1 - 128) - ? 3"));
  EXPECT_EQ(h.row(39), rowWith(1, "Enter Bank containing Second Voice Number -? 4"));
  EXPECT_EQ(h.row(40), rowWith(1, "Enter Second Voice Number (1 - 128) -? 5"));

  typeAnswers({"b", "2", "3", "4", "5"});
  ASSERT_EQ(h.run(compareVoiceCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(40), kBlankRow);
  EXPECT_EQ(h.row(41), rowWith(22, "Voices  2- 3 and  4- 5 Do Not Match!"));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
}

}  // namespace
}  // namespace zem::test
