/*
 * Draws the main screen through the test harness and reads the resulting character cells and
 * colours back by row and column. The fixture's draw paints the frame first and the grid of voices
 * second, so a test sets up the librarian, draws, and then looks at the screen. The status row is
 * drawn by its own call, and each such call uses up one waiting note. Rows and columns count from
 * 1.
 */
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"

namespace zem {
namespace {

// The shade block of code page 437. The cast is needed because 177 does not fit a signed char.
constexpr char kShade = static_cast<char>(177);

class MainScreenTest : public ::testing::Test {
 protected:
  void draw() {
    drawMainScreen(h.librarian, h.console);
    drawBankGrid(h.librarian, h.console);
  }
  const Screen& screen() const { return h.screen(); }
  test::CommandHarness h;
};

TEST_F(MainScreenTest, FrameAndStatusRows) {
  h.librarian.store.setFileName(3, "zembrava.a1v");
  h.librarian.currentBank = 3;
  h.librarian.store.markChanged(3);
  draw();
  EXPECT_EQ(screen().text(1, 1, 1), std::string(1, kShade));
  // Row 1 is checked without a gap: 1 shade, 16 for the bank count, 18 shades, 8 for the saved
  // flag and 37 shades make 80 columns.
  EXPECT_EQ(screen().text(1, 2, 16), "Banks Avail: 20 ");
  EXPECT_EQ(screen().text(1, 18, 18), std::string(18, kShade));
  EXPECT_EQ(screen().text(1, 36, 8), "SAVED: N");
  EXPECT_EQ(screen().fg(1, 36), 0);
  EXPECT_EQ(screen().bg(1, 36), 3);
  EXPECT_EQ(screen().text(1, 44, 37), std::string(37, kShade));
  EXPECT_EQ(screen().fg(1, 44), 3);
  EXPECT_EQ(screen().text(2, 2, 15), "Zemi-Brava W5/7");
  EXPECT_EQ(screen().fg(2, 2), 7);
  EXPECT_EQ(screen().text(2, 23, 36), " Bank: 3   File: ZEMBRAVA.A1V       ");
  EXPECT_EQ(screen().fg(2, 23), 15);
  EXPECT_EQ(screen().text(2, 80, 1), std::string(1, kShade));
  EXPECT_EQ(screen().text(3, 1, 80), std::string(80, kShade));
  EXPECT_EQ(screen().text(36, 1, 80), std::string(80, kShade));
  for (int column : {1, 20, 21, 40, 41, 60, 61, 80}) {
    EXPECT_EQ(screen().text(20, column, 1), std::string(1, kShade)) << column;
  }
}

TEST_F(MainScreenTest, BankTwelveStatusFillsColumns23To58) {
  h.librarian.currentBank = 12;
  draw();
  EXPECT_EQ(screen().text(2, 23, 7), " Bank: ");
  // A second digit moves "File: " from column 34 to 35, and the padding after the name shrinks
  // from 7 to 6 spaces, so the text still ends at column 58. The bank has no file name, so its 12
  // characters are written as NULs.
  EXPECT_EQ(screen().text(2, 30, 3), "12 ");
  EXPECT_EQ(screen().text(2, 35, 6), "File: ");
  EXPECT_EQ(screen().text(2, 41, 18), std::string(12, '\0') + "      ");
  EXPECT_EQ(screen().text(2, 59, 1), " ");
}

TEST_F(MainScreenTest, SmallerStoreShowsItsBankCount) {
  test::FakeClock clock;
  test::ScriptedTerminal keys(clock);
  test::FakePrinter printer(clock);
  Console console(keys, clock, printer, 43);
  // The allocator refuses more than 11 banks, so the store has to settle for fewer. The screen
  // then reports 9, two below what was allocated, and the shorter number leaves column 17 to the
  // shade.
  Librarian librarian(BankStore::createStore([](std::size_t banks) {
    if (banks > 11) throw std::bad_alloc();
    return std::vector<std::array<VoiceRecord, kVoicesPerBank>>(banks);
  }));
  drawMainScreen(librarian, console);
  EXPECT_EQ(console.screen().text(1, 2, 16), "Banks Avail: 9 " + std::string(1, kShade));
}

TEST_F(MainScreenTest, GridCellsAndColours) {
  auto& store = h.librarian.store;
  setVoiceName(store.voice(0, 1), "Grand P1");
  setVoiceCategory(store.voice(0, 1), 1);
  setVoiceName(store.voice(0, 128), "LastOne");
  setVoiceCategory(store.voice(0, 128), 20);
  setVoiceCategory(store.voice(0, 50), 21);
  h.librarian.settings.nameColour = 2;
  h.librarian.settings.numberColour = 7;
  h.librarian.settings.borderColour = 3;
  draw();
  EXPECT_EQ(screen().text(4, 2, 18), " 1  Grand P1   Pf ");
  EXPECT_EQ(screen().fg(4, 3), 7);
  EXPECT_EQ(screen().fg(4, 6), 2);
  EXPECT_EQ(screen().fg(4, 17), 2);
  // Voices run down columns of 32 rows starting at row 4, and the columns start 20 apart. Voice
  // 100 is index 99: 99 / 32 = 3 gives column 2 + 3 * 20 = 62, and 99 % 32 = 3 gives row 7.
  EXPECT_EQ(screen().text(12, 2, 2), " 9");
  EXPECT_EQ(screen().text(13, 2, 3), " 10");
  EXPECT_EQ(screen().text(7, 62, 3), "100");
  EXPECT_EQ(screen().text(35, 62, 17), "128 LastOne    Co");
  EXPECT_EQ(screen().text(21, 42 - 20 + 15, 2), "??") << "voice 50: a byte above 20";
  EXPECT_EQ(screen().text(5, 6, 13), std::string(10, '\0') + " --")
      << "an all-zero record shows blanks and --";
  EXPECT_EQ(screen().foreground(), 2) << "names' colour left in force";
}

TEST_F(MainScreenTest, ColoursRoundHalfToEven) {
  h.librarian.settings.nameColour = 2.5;
  h.librarian.settings.numberColour = 3.5;
  draw();
  // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding half up would give 3
  // for the first.
  EXPECT_EQ(screen().fg(4, 6), 2);
  EXPECT_EQ(screen().fg(4, 3), 4);
}

TEST_F(MainScreenTest, StatusRowShowsANoteOnceThenTheHint) {
  const std::string hint =
      "U Undo  R Redo  F Find  FS Similar  TS TN Thin  MK Mark  ? More commands";
  drawStatusRow(h.librarian, h.console);
  EXPECT_EQ(h.row(43), hint + std::string(80 - hint.size(), ' '));
  EXPECT_EQ(screen().fg(43, 1), 8);
  h.librarian.statusNote = "Settings could not be saved";
  drawStatusRow(h.librarian, h.console);
  // The 28th character is the blank after the note. The hint has an S there, so this also shows
  // that the old text is overwritten.
  EXPECT_EQ(h.row(43).substr(0, 28), "Settings could not be saved ");
  drawStatusRow(h.librarian, h.console);
  EXPECT_EQ(h.row(43).substr(0, hint.size()), hint);
}

TEST_F(MainScreenTest, SeveralNotesTakeOneMainScreenEach) {
  h.librarian.addStatusNote("Settings not saved");
  h.librarian.addStatusNote("No session journal");
  drawStatusRow(h.librarian, h.console);
  EXPECT_EQ(h.row(43).substr(0, 19), "Settings not saved ");
  drawStatusRow(h.librarian, h.console);
  EXPECT_EQ(h.row(43).substr(0, 19), "No session journal ");
  drawStatusRow(h.librarian, h.console);
  EXPECT_EQ(h.row(43).substr(0, 6), "U Undo");
}

}  // namespace
}  // namespace zem
