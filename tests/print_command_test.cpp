/*
 * Checks the printed voice list of a bank, first as text and then as a command. bankListPage
 * builds the page from the librarian's store, linesOf cuts it at its line ends, and the layout
 * tests compare whole lines. The command tests run printBankCommand in a CommandHarness, whose
 * fake printer, clock, keys and screen let a wait of 30 s pass in fake time. The fixture fills
 * bank 3 in its own harness, while SpoolerOutcomes makes a new one for each case.
 */
#include "commands/print_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"

namespace zem {
namespace {

// Cuts the page at each CR LF and drops the pair. After the loop, start stands just past the last
// pair, so it equals the page's size only when nothing follows: "a\r\nb" gives one line and leaves
// start at 3 of 4.
std::vector<std::string> linesOf(const std::string& page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = page.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(page.substr(start, end - start));
  }
  EXPECT_EQ(start, page.size()) << "the page ends in the middle of a line";
  return lines;
}

class PrintTest : public ::testing::Test {
 protected:
  // The named voices sit where the layout changes: 1, 33 and 97 in the first row, 32, 64 and 128
  // in the last, 100 where the number grows to three digits. The whole bank is blanked first, so a
  // voice not named here prints as dashes.
  PrintTest() {
    h.librarian.currentBank = 3;
    for (int n = 1; n <= kVoicesPerBank; ++n) blankVoice(store().voice(3, n));
    store().setFileName(3, "PIANOS.A1V");
    const struct {
      int number;
      std::string name;
      int category;
    } voices[] = {{1, "Grand P1", 1},     {9, "Nine", 20},      {10, "Ten\x01\xb1", 2},
                  {32, "ThirtyTwo", 5},   {33, "Strings", 6},   {64, "Odd", 21},
                  {97, "NinetySeven", 4}, {100, "Hundred", 19}, {128, "Last", 13}};
    for (const auto& v : voices) {
      setVoiceName(store().voice(3, v.number), v.name);
      setVoiceCategory(store().voice(3, v.number), v.category);
    }
  }
  BankStore& store() { return h.librarian.store; }

  test::CommandHarness h;
};

TEST_F(PrintTest, PageOfABank) {
  const std::string page = bankListPage(h.librarian, 3);
  const std::vector<std::string> lines = linesOf(page);
  // Two heading lines, a line with one blank, 32 voice rows and the form feed make 36. The indexes
  // below would run past a shorter list, so the test stops here if the count is wrong.
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0],
            "W5/W7 Voice File List" + std::string(29, ' ') + "Created by:Zemi-Brava     ");
  EXPECT_EQ(lines[0].size(), 76u);
  EXPECT_EQ(lines[1], "File: PIANOS.A1V  " + std::string(15, ' ') + "Bank  3 ");
  EXPECT_EQ(lines[2], " ");
  // Row r holds voices r, r+32, r+64 and r+96 and stands at lines[r+2]. Names are cut to ten
  // characters, so NinetySeven loses its last letter.
  EXPECT_EQ(lines[3], "  1 Grand P1   Pf   33 Strings    St   65 ---------- --   97 NinetySeve Gt");
  EXPECT_EQ(lines[6],
            "  4 ---------- --   36 ---------- --   68 ---------- --   100 Hundred    Vo");
  EXPECT_EQ(lines[11],
            "  9 Nine       Co   41 ---------- --   73 ---------- --   105 ---------- --");
  EXPECT_EQ(lines[12],
            " 10 Ten\x01\xb1      Cp   42 ---------- --   74 ---------- --   106 ---------- --");
  EXPECT_EQ(lines[34],
            " 32 ThirtyTwo  Ba   64 Odd        ??   96 ---------- --   128 Last       Fx");
  EXPECT_EQ(lines[35], "\f");
  // The number in the last column is not padded: rows 1 to 3 end with voices 97 to 99, and from
  // row 4 on the three digits of 100 and up make the line one character longer.
  for (int row = 1; row <= 32; ++row) {
    EXPECT_EQ(lines[static_cast<std::size_t>(row + 2)].size(), row <= 3 ? 74u : 75u) << row;
  }
}

TEST_F(PrintTest, BankNeverLoadedPrintsBlankVoicesAndABlankFileName) {
  store().fillBlankBanks();
  const std::vector<std::string> lines = linesOf(bankListPage(h.librarian, 12));
  ASSERT_EQ(lines.size(), 36u);
  // The 27 blanks are an empty 12-character name field plus the 15 blanks that stand before "Bank"
  // on any page.
  EXPECT_EQ(lines[1], "File: " + std::string(27, ' ') + "Bank  12 ");
  EXPECT_EQ(lines[34],
            " 32 ---------- --   64 ---------- --   96 ---------- --   128 ---------- --");
}

TEST_F(PrintTest, PrintsThePageOnThePrinter) {
  // Recording has to be on before the command runs, or shownWith below would have no earlier
  // screens to search.
  h.keys.recordScreens();
  EXPECT_EQ(h.run(printBankCommand), test::Outcome::Returned);
  ASSERT_EQ(h.printer.pages().size(), 1u);
  EXPECT_EQ(h.printer.pages()[0], bankListPage(h.librarian, 3));
  EXPECT_EQ(h.row(37).substr(31, 17), "Bank Print Option");
  EXPECT_EQ(h.row(39).substr(20, 38), "Printing Displayed Bank!  Please Wait.");
  // Rows 40 and 43 are where a failed print shows "Operation aborted!" and its reason, so both
  // must be blank here.
  EXPECT_EQ(h.row(40), std::string(80, ' '));
  EXPECT_EQ(h.row(43), std::string(80, ' '));
  // On the terminal before the spooler is waited for, not only once the command is done.
  EXPECT_NE(h.keys.shownWith(39, "Printing Displayed Bank!  Please Wait."), nullptr);
  EXPECT_EQ(store().savedFlag(3), true);
}

// However the spooler fares: a page it takes in time prints silently; one it fails, one it has
// not finished after 30 s and one stopped with Ctrl-C say why on row 43, then abort.
TEST_F(PrintTest, SpoolerOutcomes) {
  const struct {
    const char* what;
    double busySeconds;
    std::string failure;  // the printer's own reason
    bool ctrlC;           // typed while the spooler is busy
    std::string status;   // row 43 afterwards; empty when the page printed
    double seconds;       // fake time the command took
  } cases[] = {
      {"at once", 0, "", false, "", 0},
      {"slow, in time", 29.9, "", false, "", 29.9},
      {"refused", 2, "lp: the scheduler is not running", false, "lp: the scheduler is not running",
       2},
      {"never done", test::FakePrinter::kNeverDone, "", false, "lp did not finish in 30 s", 30},
      {"Ctrl-C", test::FakePrinter::kNeverDone, "", true, "printing cancelled", 0},
  };
  for (const auto& c : cases) {
    // A new harness per case starts the fake clock at 0, so clock.now() below is the time the
    // command took.
    test::CommandHarness fresh;
    fresh.printer.takeSeconds(c.busySeconds);
    fresh.printer.failWith(c.failure);
    if (c.ctrlC) fresh.keys.press(Key{Key::Kind::Interrupt, 0}, true);
    fresh.keys.pressOther();  // for the pause after "Operation aborted!"
    const bool printed = c.status.empty();
    EXPECT_EQ(fresh.run(printBankCommand),
              printed ? test::Outcome::Returned : test::Outcome::Abandoned)
        << c.what;
    // The page reaches the printer in the failing cases too: the failure comes from waiting for
    // the spooler afterwards.
    EXPECT_EQ(fresh.printer.pages().size(), 1u) << c.what;
    EXPECT_NEAR(fresh.clock.now(), c.seconds, test::FakePrinter::kStepSeconds) << c.what;
    EXPECT_EQ(fresh.row(43), test::rowWith(1, c.status)) << c.what;
    EXPECT_EQ(fresh.row(40).substr(30, 18), printed ? std::string(18, ' ') : "Operation aborted!")
        << c.what;
    // The key pressed above is scripted in every case. Only the abort pause reads it, so after a
    // successful print it must still be there.
    EXPECT_EQ(fresh.keys.scriptEmpty(), !printed) << c.what << ": the pause takes a key";
    if (printed) continue;
    EXPECT_EQ(fresh.screen().fg(43, 1), 8) << c.what;
    EXPECT_EQ(fresh.screen().bg(43, 1), 0) << c.what;
    // Column 31 here is the same place as substr(30, 18) above, since screen columns count from 1
    // and string positions from 0.
    EXPECT_EQ(fresh.screen().fg(40, 31), 3) << c.what << ": the window's colours stay";
  }
}

// Keys typed while the spooler works are kept, in order, for whatever reads next.
TEST_F(PrintTest, KeysTypedWhilePrintingWaitForTheNextReader) {
  h.printer.takeSeconds(1);
  const Key typed[] = {Key::character('v'), Key::character('x'), Key{Key::Kind::Enter, 0}};
  for (const Key& key : typed) h.keys.press(key, true);
  EXPECT_EQ(h.run(printBankCommand), test::Outcome::Returned);
  // More than one question shows that the command really waited while the keys were pending.
  // Without that, the checks below would prove little.
  EXPECT_GT(h.printer.questions(), 1);
  for (const Key& key : typed) EXPECT_EQ(h.console.pollKey(), key);
  // Nothing may follow the three keys, which rules out a key handed back twice.
  EXPECT_EQ(h.console.pollKey(), std::nullopt);
}

}  // namespace
}  // namespace zem
