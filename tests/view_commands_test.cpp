/*
 * Runs the bank view, drum kit and colour commands against a scripted keyboard and compares the
 * screen rows and librarian settings they leave. Keys and typed lines must be queued before the
 * command runs, since it takes its answers from that queue. A command that still wants input when
 * the queue is empty ends as Waiting, one that gets through ends as Returned, and the rows can be
 * read after both.
 */
#include "commands/view_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/colour_command.h"
#include "support/session.h"

namespace zem {
namespace {

TEST(ViewBankTest, PromptNamesTheTopBank) {
  test::CommandHarness h;
  EXPECT_EQ(h.run(viewBankCommand), test::Outcome::Waiting);
  // Two empty rows, then the centred prompt with the answer field two columns behind it.
  EXPECT_EQ(h.row(39).substr(25, 29), "Select Bank To View (0 - 19)?");
  EXPECT_EQ(h.screen().cursorRow(), 39);
  EXPECT_EQ(h.screen().cursorColumn(), 56);
}

// The accepted and refused answers agree with rounding to the nearest whole number, ties to even,
// before the range check: 2.5 becomes 2, -0.4 becomes 0, but 19.5 becomes 20 and is refused.
// Cutting off the fraction would let 19.5 through as 19. An empty answer counts as 0.
TEST(ViewBankTest, AcceptsOnlyBanksOfTheStore) {
  const struct {
    const char* typed;
    int shown;  ///< -1: refused
  } cases[] = {{"0", 0},   {"19", 19}, {"", 0},      {"2.5", 2},  {"-0.4", 0},
               {"-1", -1}, {"20", -1}, {"19.5", -1}, {"1e30", -1}};
  for (const auto& c : cases) {
    test::CommandHarness h;
    // Bank 7 is the answer to none of the cases, so a refused answer that still changed the bank
    // shows up, and so does an accepted one that did not.
    h.librarian.currentBank = 7;
    h.keys.typeLine(c.typed);
    const test::Outcome outcome = h.run(viewBankCommand);
    if (c.shown >= 0) {
      EXPECT_EQ(outcome, test::Outcome::Returned) << c.typed;
      EXPECT_EQ(h.librarian.currentBank, c.shown) << c.typed;
    } else {
      // No key is queued after the bad answer, so the command stops at the message's own wait.
      EXPECT_EQ(outcome, test::Outcome::Waiting) << c.typed;
      EXPECT_EQ(h.librarian.currentBank, 7) << c.typed;
      EXPECT_EQ(h.row(40).substr(31, 17), "Not a Valid Bank!") << c.typed;
      EXPECT_EQ(h.row(42).substr(25, 28), "Press Any Key to Continue...") << c.typed;
    }
  }
}

TEST(DrumKitsTest, ShowsBothKitNamesFromTheirOwnPlaces) {
  test::CommandHarness h;
  // The first name is the ten characters from the start of its kit, the second the ten from offset
  // 2; the ZZ, xx and yy around them must not reach the screen.
  const std::string first = "Standard 1ZZ";
  const std::string second = "xxRock Kit 2yy";
  std::copy(first.begin(), first.end(), h.librarian.drumKits[0].begin());
  std::copy(second.begin(), second.end(), h.librarian.drumKits[1].begin());
  h.keys.pressOther();
  EXPECT_EQ(h.run(drumKitsCommand), test::Outcome::Returned);
  // The six-row window has scrolled the heading away by the last message.
  EXPECT_EQ(h.row(37), std::string(25, ' ') + "Drum Kit 1 - Standard 1" + std::string(32, ' '));
  EXPECT_EQ(h.row(38), std::string(25, ' ') + "Drum Kit 2 - Rock Kit 2" + std::string(32, ' '));
  EXPECT_EQ(h.row(39), std::string(80, ' '));
  EXPECT_EQ(h.row(40).substr(13, 51), "These Drum Kits will be written to any files saved!");
  EXPECT_EQ(h.row(41).substr(3, 73),
            "To change current Drum Kits, load an .A1V file containing those you want.");
  // The key that ended the wait is still there for the next reading.
  EXPECT_TRUE(h.console.pollKey().has_value());
}

TEST(ColourTest, EachQuestionOnAFreshTable) {
  test::CommandHarness h;
  h.keys.typeLine("5");
  EXPECT_EQ(h.run(colourCommand), test::Outcome::Waiting);
  EXPECT_EQ(h.row(37), std::string(80, ' '));
  EXPECT_EQ(h.row(38).substr(0, 72),
            "   1-Blue         2-Green       3-Cyan         4-Red         5-Purple   ");
  EXPECT_EQ(h.row(39).substr(0, 72),
            "   6-Orange       7-Lt.Grey     8-Grey         9-Lt. Blue    10-Lt.Green");
  EXPECT_EQ(h.row(40).substr(0, 70),
            "   11-Lt Cyan     12-Pink       13-Lt.Purple   14-Yellow     15-White ");
  EXPECT_EQ(h.row(41), std::string(80, ' '));
  EXPECT_EQ(h.row(42).substr(0, 40), "Select Color for Voice Number (1-15) -? ");
  // The three colours change together after the last answer.
  EXPECT_EQ(h.librarian.settings.nameColour, 2);
}

TEST(ColourTest, ColoursOutsideTheListBecomeCyan) {
  const struct {
    const char* names;
    const char* numbers;
    const char* border;
    // In the order name, number, border. An empty answer falls outside 1 to 15 and gives 3, where
    // the bank prompt takes it as 0; 15.5 is refused too, not cut to 15.
    double expected[3];
  } cases[] = {
      {"0", "16", "-2", {3, 3, 3}}, {"15", "15", "15", {15, 15, 15}}, {"1", "", "15.5", {1, 3, 3}}};
  for (const auto& c : cases) {
    test::CommandHarness h;
    h.keys.typeLine(c.names);
    h.keys.typeLine(c.numbers);
    h.keys.typeLine(c.border);
    EXPECT_EQ(h.run(colourCommand), test::Outcome::Returned);
    EXPECT_EQ(h.librarian.settings.nameColour, c.expected[0]) << c.names;
    EXPECT_EQ(h.librarian.settings.numberColour, c.expected[1]) << c.numbers;
    EXPECT_EQ(h.librarian.settings.borderColour, c.expected[2]) << c.border;
  }
}

}  // namespace
}  // namespace zem
