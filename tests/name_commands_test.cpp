/*
 * Runs the commands that rename a voice, set its category or blank it, with scripted keys, and
 * checks both the screen and the stored voices. The fixture fills the store and keeps a copy of
 * every voice, against which the tests look for changes outside the bytes a command may write. A
 * run without enough keys gives Waiting and leaves the dialogue on the screen; the next run starts
 * the command afresh, so its answers are typed again from the first.
 */
#include "commands/name_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "support/session.h"
#include "support/voice_fixture.h"

namespace zem::test {
namespace {

constexpr int kBank = 3;  // the current bank; every other bank must stay as it was

// Holds a filled store and the copy of it that the checks compare with. The copy is taken after
// the filling and before any command runs, or it would not show what a command changed.
class NameCommandsTest : public ::testing::Test {
 protected:
  NameCommandsTest() {
    fillDistinctVoices(h.librarian.store);
    h.librarian.currentBank = kBank;
    before = allVoices(h.librarian.store);
  }

  // Back to the voices and flags the test began with.
  void restore() {
    BankStore& store = h.librarian.store;
    for (int bank = 0; bank <= store.topBank(); ++bank) {
      for (int v = 1; v <= kVoicesPerBank; ++v) store.voice(bank, v) = formerVoice(bank, v);
      // With every bank marked saved, an unsaved flag found later comes from the command under
      // test and not from an earlier case.
      store.markSaved(bank);
    }
  }

  const VoiceRecord& formerVoice(int bank, int number) const {
    // Banks count from 0 and voices from 1: bank 3, voice 7 is at 3 * 128 + 6 = 390.
    return before[static_cast<std::size_t>(bank * kVoicesPerBank + number - 1)];
  }
  const VoiceRecord& voice(int number) const { return h.librarian.store.voice(kBank, number); }

  // Every voice but the one changed (none for 0) as before; only the current bank unsaved.
  void expectOnlyChanged(int number) const {
    const BankStore& store = h.librarian.store;
    for (int bank = 0; bank <= store.topBank(); ++bank) {
      for (int v = 1; v <= kVoicesPerBank; ++v) {
        // Voices count from 1, so a number of 0 skips none and the whole store is compared.
        if (bank == kBank && v == number) continue;
        ASSERT_EQ(store.voice(bank, v), formerVoice(bank, v)) << bank << "/" << v;
      }
      // The current bank must be unsaved after a change, and still saved when the number is 0.
      EXPECT_EQ(store.savedFlag(bank), bank != kBank || number == 0) << bank;
    }
  }

  // Bytes from..to (counted from 1) of the voice as before.
  void expectBytesKept(int number, std::size_t from, std::size_t to) const {
    // Both ends are included: 11 to 256 compares the indexes 10 to 255.
    for (std::size_t i = from - 1; i < to; ++i) {
      ASSERT_EQ(voice(number)[i], formerVoice(kBank, number)[i]) << "byte " << i + 1;
    }
  }

  CommandHarness h;
  std::vector<VoiceRecord> before;
};

struct VoiceAnswer {
  const char* typed;
  int selected;  // 0: refused
};

// The range is checked before rounding: 0.6 and 128.2 are refused although they would round to 1
// and 128. Halves go to the even number, so 2.5 gives 2 and 127.5 gives 128. Blanks around a
// number do not matter.
constexpr VoiceAnswer kVoiceAnswers[] = {
    {"1", 1},   {"128", 128}, {"2.5", 2}, {"127.5", 128}, {" 64 ", 64}, {"0", 0},
    {"129", 0}, {"-4", 0},    {"", 0},    {"0.6", 0},     {"128.2", 0},
};

struct NameCommand {
  const char* name;
  Command command;
  const char* nextAnswer;  // the answer after the voice number; none for Kill Voice
  bool refusalShown;       // "Out of Range!" and the pause, or a silent return
};

// Each next answer has to alter the voices selected above, since the test expects a selected voice
// to differ from its former self.
constexpr NameCommand kNameCommands[] = {
    {"Change Name", changeNameCommand, "Renamed", true},
    {"Change Category", changeCategoryCommand, "4", true},
    {"Kill Voice", killVoiceCommand, nullptr, false},
};

TEST_F(NameCommandsTest, VoiceNumbersSelectOrAreRefusedByEveryCommand) {
  for (const NameCommand& command : kNameCommands) {
    for (const VoiceAnswer& answer : kVoiceAnswers) {
      SCOPED_TRACE(std::string(command.name) + " with \"" + answer.typed + "\"");
      restore();
      h.keys.typeLine(answer.typed);
      // The script holds just the keys the command should read: a second line only after an
      // accepted number, and a key only for a refusal that pauses. A key left over fails the check
      // for an empty script, and one too few gives Waiting.
      if (answer.selected != 0 && command.nextAnswer != nullptr) {
        h.keys.typeLine(command.nextAnswer);
      }
      if (answer.selected == 0 && command.refusalShown) h.keys.pressOther();
      ASSERT_EQ(h.run(command.command), Outcome::Returned);
      EXPECT_TRUE(h.keys.scriptEmpty());
      expectOnlyChanged(answer.selected);
      if (answer.selected != 0) {
        EXPECT_NE(voice(answer.selected), formerVoice(kBank, answer.selected));
      } else {
        EXPECT_EQ(h.row(40), command.refusalShown ? rowWith(34, "Out of Range!") : rowWith(1, ""));
      }
    }
  }
}

TEST_F(NameCommandsTest, NewNameIsPaddedOrCutAndKeepsTheRestOfTheVoice) {
  struct Case {
    const char* typed;
    const char* name;
  };
  // Names are always ten characters. Blanks at the ends of the answer are dropped unless quotes
  // keep them, and an empty answer blanks the name instead of keeping the old one. The last case
  // types the name voice 7 already has, and the bank still counts as changed.
  const Case cases[] = {
      {"Piano", "Piano     "},        {"ABCDEFGHIJKLMN", "ABCDEFGHIJ"}, {"", "          "},
      {"  soft pad  ", "soft pad  "}, {"\"  ab\"", "  ab      "},       {"B03V007", "B03V007   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    restore();
    h.keys.typeLine("7");
    h.keys.typeLine(c.typed);
    ASSERT_EQ(h.run(changeNameCommand), Outcome::Returned);
    EXPECT_EQ(voiceName(voice(7)), c.name);
    // The name is bytes 1 to 10, so everything from byte 11 on must stay.
    expectBytesKept(7, 11, 256);
    EXPECT_EQ(h.librarian.store.savedFlag(kBank), false);
  }
}

TEST_F(NameCommandsTest, ChangeNameDialogueStandsWhereTheMenuLeftRoom) {
  // No Enter yet, so the run stops with the number still on its prompt's row.
  h.keys.type("7");
  ASSERT_EQ(h.run(changeNameCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(28, "Change Voice Name Option"));
  EXPECT_EQ(h.row(38), rowWith(1, ""));
  EXPECT_EQ(h.row(39), rowWith(26, "Enter Voice Number to edit: 7"));

  h.keys.typeLine("7");
  ASSERT_EQ(h.run(changeNameCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(1, ""));
  EXPECT_EQ(h.row(38), rowWith(25, "Current Voice Name - B03V007   "));
  EXPECT_EQ(h.row(39), rowWith(1, ""));
  EXPECT_EQ(h.row(40), rowWith(14, "Enter new Voice Name (10 Characters Max) - ? "));
  EXPECT_EQ(h.screen().cursorRow(), 40);
  // The prompt is 45 characters from column 14, its last blank included, so typing starts at 14 +
  // 45 = 59.
  EXPECT_EQ(h.screen().cursorColumn(), 59);
}

TEST_F(NameCommandsTest, RefusedVoiceNumberShowsOutOfRangeThenAnEmptyRowAndThePause) {
  h.keys.typeLine("0");
  // No key is scripted for the pause, so the run stops there with the message still to be read.
  ASSERT_EQ(h.run(changeNameCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(40), rowWith(34, "Out of Range!"));
  EXPECT_EQ(h.row(41), rowWith(1, ""));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
}

TEST_F(NameCommandsTest, CategoryNumbersAreCheckedThenRounded) {
  struct Case {
    const char* typed;
    int category;  // -1: refused
  };
  // As with voice numbers, the range comes first: 20.4 and -0.3 are refused although they would
  // round to 20 and 0. Halves go to the even number: 7.5 gives 8, 6.5 gives 6. An empty answer
  // counts as 0, which is a category but not a voice number.
  const Case cases[] = {{"0", 0},   {"20", 20}, {"7.5", 8},   {"6.5", 6},  {"", 0},
                        {"21", -1}, {"-1", -1}, {"20.4", -1}, {"-0.3", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    restore();
    h.keys.typeLine("9");
    h.keys.typeLine(c.typed);
    if (c.category < 0) h.keys.pressOther();
    ASSERT_EQ(h.run(changeCategoryCommand), Outcome::Returned);
    EXPECT_TRUE(h.keys.scriptEmpty());
    if (c.category < 0) {
      expectOnlyChanged(0);
      EXPECT_EQ(h.row(41), rowWith(30, "Error - Out of range!"));
    } else {
      EXPECT_EQ(voiceCategory(voice(9)), c.category);
      // The category is byte 11 alone: the name before it and the sound after it must stay.
      expectBytesKept(9, 1, 10);
      expectBytesKept(9, 12, 256);
      EXPECT_EQ(h.librarian.store.savedFlag(kBank), false);
    }
  }
}

TEST_F(NameCommandsTest, RefusedCategoryShowsThePauseOnTheRowBelowTheMessage) {
  h.keys.typeLine("9");
  h.keys.typeLine("21");
  ASSERT_EQ(h.run(changeCategoryCommand), Outcome::Waiting);
  // The prompt stood on row 41 while the number was typed; it has moved up one to make room for
  // the message and the pause.
  EXPECT_EQ(h.row(40), rowWith(19, "Enter new Voice Catagory Number (0 - 20) - 21"));
  EXPECT_EQ(h.row(41), rowWith(30, "Error - Out of range!"));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
}

// Ten entries of eight columns fill all 80, so these rows are compared whole, without rowWith.
// Category 0 is accepted as an answer but not listed.
constexpr std::string_view kListFirstRow =
    "  1 Pf    2 Cp    3 Or    4 Gt    5 Ba    6 St    7 En    8 Br    9 Rd   10 Pi  ";
constexpr std::string_view kListSecondRow =
    " 11 Ld   12 Pd   13 Fx   14 Et   15 Pc   16 Se   17 Dr   18 Sc   19 Vo   20 Co  ";

TEST_F(NameCommandsTest, CategoryDialogueWithTheListOnTwoFullRows) {
  // A window tall enough that nothing scrolls away shows the dialogue whole.
  h.console.setTextWindow(1, 42);
  setVoiceCategory(h.librarian.store.voice(kBank, 9), 17);
  h.keys.typeLine("9");
  ASSERT_EQ(h.run(changeCategoryCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(1), rowWith(26, "Change Voice Catagory Option"));
  EXPECT_EQ(h.row(2), rowWith(1, ""));
  EXPECT_EQ(h.row(3), rowWith(25, "Enter Number of Voice to Edit: 9"));
  EXPECT_EQ(h.row(4), rowWith(29, "Current Voice Catagory - Dr"));
  EXPECT_EQ(h.row(5), rowWith(1, ""));
  EXPECT_EQ(h.row(6), kListFirstRow);
  // The second list row follows directly: a row filled to its last column must not leave an empty
  // one after it.
  EXPECT_EQ(h.row(7), kListSecondRow);
  EXPECT_EQ(h.row(8), rowWith(1, ""));
  EXPECT_EQ(h.row(9), rowWith(19, "Enter new Voice Catagory Number (0 - 20) -"));
  EXPECT_EQ(h.screen().cursorRow(), 9);
  // The prompt's 42 characters end in column 60 and a blank follows, which puts the cursor in 62.
  EXPECT_EQ(h.screen().cursorColumn(), 62);
}

TEST_F(NameCommandsTest, CategoryListScrollsTheMenuWindowLeavingOneEmptyRowAboveThePrompt) {
  h.keys.typeLine("9");
  h.keys.type("5");
  ASSERT_EQ(h.run(changeCategoryCommand), Outcome::Waiting);
  // Every row stands 32 lower than in the tall window, the list on 38 instead of 6 and the prompt
  // on 41 instead of 9, so the first four rows of the dialogue have scrolled away.
  EXPECT_EQ(h.row(38), kListFirstRow);
  EXPECT_EQ(h.row(39), kListSecondRow);
  EXPECT_EQ(h.row(40), rowWith(1, ""));
  EXPECT_EQ(h.row(41), rowWith(19, "Enter new Voice Catagory Number (0 - 20) - 5"));
}

TEST_F(NameCommandsTest, CurrentCategoryShowsItsCodeOrQuestionMarksBeyondTheTable) {
  struct Case {
    int byte;
    const char* shown;
  };
  for (const Case& c : {Case{0, "--"}, Case{20, "Co"}, Case{21, "??"}, Case{255, "??"}}) {
    SCOPED_TRACE(c.byte);
    h.console.setTextWindow(1, 42);
    // Written straight into the store, because the command itself refuses numbers above 20. 20 and
    // 21 are the two sides of the table's end, and 255 is the largest value a byte holds.
    setVoiceCategory(h.librarian.store.voice(kBank, 9), c.byte);
    h.keys.typeLine("9");
    ASSERT_EQ(h.run(changeCategoryCommand), Outcome::Waiting);
    EXPECT_EQ(h.row(4), rowWith(29, std::string("Current Voice Catagory - ") + c.shown));
  }
}

TEST_F(NameCommandsTest, KillBlanksNameAndCategoryAndKeepsTheSound) {
  // The second pass kills a voice that is already blank. Marking the bank saved first shows that
  // this too leaves it unsaved.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    h.librarian.store.markSaved(kBank);
    h.keys.typeLine("12");
    ASSERT_EQ(h.run(killVoiceCommand), Outcome::Returned);
    EXPECT_EQ(voiceName(voice(12)), "----------");
    EXPECT_EQ(voiceCategory(voice(12)), 0);
    expectBytesKept(12, 12, 256);
    EXPECT_EQ(h.librarian.store.savedFlag(kBank), false);
  }
}

TEST_F(NameCommandsTest, KillDialogueAndItsSilentRefusal) {
  h.keys.typeLine("129");
  // Returned without a further key shows that there is no pause, and the empty rows below that
  // there is no message.
  ASSERT_EQ(h.run(killVoiceCommand), Outcome::Returned);
  EXPECT_EQ(h.row(37), rowWith(35, "Kill Voice"));
  EXPECT_EQ(h.row(38), rowWith(1, ""));
  EXPECT_EQ(h.row(39), rowWith(25, "Enter Number of Voice to Kill: 129"));
  for (int row = 40; row <= 42; ++row) EXPECT_EQ(h.row(row), rowWith(1, "")) << row;
  expectOnlyChanged(0);
}

}  // namespace
}  // namespace zem::test
