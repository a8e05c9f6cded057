/*
 * Exercises undo and redo on a librarian that owns its own history. A change is made between
 * beginCommand and endCommand; endCommand compares the librarian with what the history last took
 * in and records the difference. Undo and redo then write a step back into the librarian and
 * report its label and bank. The tests also cover the memory limit, the saved flags and the
 * revision number.
 */
#include "library/edit_history.h"

#include <gtest/gtest.h>

#include <string>

#include "library/librarian.h"
#include "support/voice_fixture.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

// A librarian of distinct voices whose history starts from there, changed the way commands
// change it and then recorded as the main loop records a command.
class EditHistoryTest : public ::testing::Test {
 protected:
  // The voices are filled in before the history starts, otherwise the filling would count as part
  // of the first command's change.
  EditHistoryTest() : librarian(BankStore::createStore()) {
    test::fillDistinctVoices(librarian.store);
    history().start(librarian);
  }

  EditHistory& history() { return librarian.history; }

  // Voices count from 1. The bank is marked changed by hand, as a command would do, so a step
  // holds the flag as well as the name.
  void rename(int bank, int voice, const std::string& name) {
    history().beginCommand("Change Name");
    setVoiceName(librarian.store.voice(bank, voice), name);
    librarian.store.markChanged(bank);
    history().endCommand(librarian);
  }

  // Every voice of every bank new, as twenty bank copies at once would make them.
  void replaceEveryBank(std::uint32_t seed) {
    history().beginCommand("Load File");
    for (int b = 0; b <= librarian.store.topBank(); ++b) {
      BankVoices voices;
      for (std::size_t v = 0; v < voices.size(); ++v) {
        // Seeds stay distinct while a bank has at most 200 voices and there are at most 50 banks:
        // bank 19, voice index 127 adds 3927, still below the 10000 between two rounds.
        voices[v] = fixtures::makeVoice("Bulk", 1, seed * 10000 + b * 200 + static_cast<int>(v));
      }
      librarian.store.setVoices(b, voices);
    }
    history().endCommand(librarian);
  }

  std::vector<VoiceRecord> voices() const { return test::allVoices(librarian.store); }

  Librarian librarian;
};

TEST_F(EditHistoryTest, TwoHundredStepsAreAllKeptAndUndoneToTheStart) {
  const std::vector<VoiceRecord> start = voices();
  // The pair of bank and voice would repeat only after 640 steps, so no rename overwrites an
  // earlier one. Step 199, for instance, goes to bank 19, voice 72.
  for (int i = 0; i < 200; ++i) rename(i % 20, 1 + i % 128, "Step " + std::to_string(i));
  EXPECT_EQ(history().undoSteps(), 200u);
  for (int i = 199; i >= 0; --i) {
    const std::optional<StepReport> step = history().undo(librarian);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->bank, i % 20);
  }
  // With nothing left to undo the result is empty and the librarian stays as it is.
  EXPECT_FALSE(history().undo(librarian));
  EXPECT_EQ(voices(), start);
  EXPECT_FALSE(librarian.store.anyBankUnsaved());
}

TEST_F(EditHistoryTest, AStepHoldsOnlyTheBanksItChanged) {
  // Both are taken before the rename, so that afterwards bank 6 can be seen to share its old
  // voices and bank 7 to have new ones.
  const SharedVoices unchanged = history().banks()[6].voices;
  const SharedVoices changed = history().banks()[7].voices;
  rename(7, 3, "One");
  // The 1024 bytes leave room for the step's own data but not for the voices of a second bank.
  EXPECT_LT(history().heldBytes(), sizeof(BankVoices) + 1024);
  EXPECT_EQ(history().banks()[6].voices, unchanged) << "an unchanged bank is not copied";
  EXPECT_NE(history().banks()[7].voices, changed);
}

TEST_F(EditHistoryTest, SixtyFourMegabytesAtMostAndTheOldestStepsGoFirst) {
  constexpr int kSteps = 200;
  // states[i] holds the voices after i steps, with the start at index 0.
  std::vector<std::vector<VoiceRecord>> states = {voices()};
  for (int i = 1; i <= kSteps; ++i) {
    replaceEveryBank(static_cast<std::uint32_t>(i));
    states.push_back(voices());
  }
  const std::size_t kept = history().undoSteps();
  EXPECT_LE(history().heldBytes(), kHistoryByteLimit);
  EXPECT_LT(kept, static_cast<std::size_t>(kSteps));
  // Twenty banks of 32 KiB a step: all that fit within the limit, less one picture of the banks.
  EXPECT_GE(kept, kHistoryByteLimit / (21 * sizeof(BankVoices)) - 2);
  while (history().undo(librarian)) {
  }
  // Undoing the surviving steps ends where the oldest of them began: with 95 kept, that is
  // states[105].
  EXPECT_EQ(voices(), states[kSteps - kept]);
}

TEST_F(EditHistoryTest, ANewStepAfterAnUndoClearsTheRedo) {
  rename(0, 1, "A");
  rename(0, 2, "B");
  history().undo(librarian);
  EXPECT_EQ(history().redoSteps(), 1u);
  const std::size_t held = history().heldBytes();
  rename(0, 3, "C");
  EXPECT_EQ(history().redoSteps(), 0u);
  EXPECT_FALSE(history().redo(librarian));
  EXPECT_EQ(history().undoSteps(), 2u);
  // A and C must take exactly the room A and B took. If B were still held for redo, the total
  // would be larger.
  EXPECT_EQ(history().heldBytes(), held) << "the step undone was given up";
}

TEST_F(EditHistoryTest, ACommandThatIsNotUndoneIsTakenInWithoutAStep) {
  // The false asks for no undo step. The change must still reach the history's own view of the
  // banks, or the next command would record it as its own.
  history().beginCommand("Write File", false);
  librarian.store.setFileName(2, "OUT.A1V");
  librarian.store.markSaved(2);
  history().endCommand(librarian);
  EXPECT_EQ(history().undoSteps(), 0u);
  // File names are padded with spaces to 12 characters.
  EXPECT_EQ(history().banks()[2].fileName, "OUT.A1V     ");
  EXPECT_EQ(history().savedContents()[2].fileName, "OUT.A1V     ");
}

// A sort that moves nothing still marks its bank changed: Undo gives the Y back, Redo the N.
TEST_F(EditHistoryTest, AFlagChangedAloneIsAStep) {
  auto sortInPlace = [this] {
    history().beginCommand("Sort Bank");
    librarian.store.markChanged(3);
    history().endCommand(librarian);
  };
  sortInPlace();
  ASSERT_EQ(history().undoSteps(), 1u);
  // Moved away from bank 3, so that undo can be seen to bring it back on show.
  librarian.currentBank = 0;
  const std::optional<StepReport> step = history().undo(librarian);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->label, "Sort Bank");
  EXPECT_EQ(step->bank, 3);
  EXPECT_EQ(librarian.currentBank, 3);
  EXPECT_TRUE(librarian.store.savedFlag(3));
  ASSERT_TRUE(history().redo(librarian));
  EXPECT_FALSE(librarian.store.savedFlag(3));

  // Written after a rename, the bank's file holds the rename: undone back past the sort, the
  // bank holds what no file holds, and stays N.
  rename(3, 9, "Renamed");
  // From here a flag can't simply be restored from its step. Before the sort the flag was Y, yet
  // undoing the sort must give N; after the rename it was N, yet redoing the rename must give Y.
  // The bank has to be compared with what was last written.
  history().beginCommand("Write File", false);
  librarian.store.markSaved(3);
  history().endCommand(librarian);
  ASSERT_TRUE(history().undo(librarian));
  EXPECT_FALSE(librarian.store.savedFlag(3));
  ASSERT_TRUE(history().undo(librarian));
  EXPECT_FALSE(librarian.store.savedFlag(3));
  ASSERT_TRUE(history().redo(librarian));
  ASSERT_TRUE(history().redo(librarian));
  EXPECT_TRUE(librarian.store.savedFlag(3)) << "the rename, as written";
}

TEST_F(EditHistoryTest, RevisionGrowsWithEveryChangeAJournalKeeps) {
  // The changes pile up on one librarian, so each row must alter something that the earlier rows
  // left alone.
  struct Change {
    const char* what;
    void (*make)(Librarian&);
    bool counts;
  };
  const Change changes[] = {
      {"nothing", [](Librarian&) {}, false},
      {"a voice", [](Librarian& l) { blankVoice(l.store.voice(4, 4)); }, true},
      {"a flag", [](Librarian& l) { l.store.markChanged(9); }, true},
      {"a file name", [](Librarian& l) { l.store.setFileName(1, "X"); }, true},
      {"the bank on show", [](Librarian& l) { l.currentBank = 6; }, true},
      {"a drum kit", [](Librarian& l) { l.drumKits[1][5] ^= 1; }, true},
      {"the kept elements", [](Librarian& l) { l.kept.elements[100] ^= 1; }, true},
  };
  for (const Change& change : changes) {
    const std::uint64_t before = history().revision();
    history().beginCommand(change.what);
    change.make(librarian);
    history().endCommand(librarian);
    EXPECT_EQ(history().revision() != before, change.counts) << change.what;
  }
}

TEST_F(EditHistoryTest, PiecesAloneAreAStepShownOnTheBankOnShow) {
  // The step is made with bank 5 on show and undone from bank 2. No bank's contents change, so the
  // report can only name the bank that was on show at the time.
  librarian.currentBank = 5;
  history().beginCommand("Load File");
  librarian.kept.header[20] = 7;
  history().endCommand(librarian);
  librarian.currentBank = 2;
  const std::optional<StepReport> step = history().undo(librarian);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->bank, 5);
  EXPECT_EQ(librarian.kept.header[20], 0);
  EXPECT_EQ(librarian.currentBank, 5);
}

}  // namespace
}  // namespace zem
