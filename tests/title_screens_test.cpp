/*
 * Checks the two opening screens from the parts up: the art against its construction rules, single
 * animation steps, then each whole screen as it stands when its animation is over. Pauses advance
 * a fake clock, so their total can be compared with a sum of delays and the tests need not wait.
 * The scripted terminal throws ScriptEnded when a key is wanted and none is left, which leaves the
 * finished screen to be examined. Characters and colours are compared as numbers.
 */
#include "shell/title_screens.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "shell/title_art.h"
#include "testing/fake_platform.h"
#include "testing/fake_printer.h"
#include "text/text_forms.h"

namespace zem {
namespace {

using test::FakeClock;
using test::ScriptedTerminal;
using test::ScriptEnded;

// Records one cell each time the screen is shown: every pause shows it once.
class CellWatcher : public ScriptedTerminal {
 public:
  CellWatcher(FakeClock& clock, int row, int column)
      : ScriptedTerminal(clock, 25), row_(row), column_(column) {}
  void present(const Screen& screen) override { seen.push_back(screen.cell(row_, column_).ch); }
  std::vector<int> seen;

 private:
  int row_;
  int column_;
};

class TitleScreensTest : public ::testing::Test {
 protected:
  // The console is given the clock, the keys and the printer, so it is declared after them: it is
  // built last and destroyed first.
  TitleScreensTest() : keys(clock, 25), console(keys, clock, printer, 25) {}
  const Screen& screen() const { return console.screen(); }
  std::string row(int r) const { return screen().text(r, 1, 80); }
  static std::string padded(const std::string& text) {
    // The text may have 80 characters at most; with more, the unsigned subtraction would wrap to a
    // huge count.
    return text + std::string(80 - text.size(), ' ');
  }

  FakeClock clock;
  ScriptedTerminal keys;
  test::FakePrinter printer{clock};
  Console console;
};

// First and last column (1-based) of the non-blank cells of some rows, and the widths of
// the fully blank column runs between them.
struct Columns {
  int first = 0;
  int last = 0;
  std::vector<int> gaps;
};

// Collects the columns used by at least one row in a sorted set and walks through it; a step of
// more than one is a gap. Used columns 7, 8 and 14 give first 7, last 14 and a gap of 14 - 8 - 1 =
// 5. At least one cell must be non-blank, as an empty set has no first element to read.
Columns columnsOf(const std::vector<ArtRow>& rows) {
  std::set<int> used;
  for (const ArtRow& row : rows) {
    for (std::size_t i = 0; i < row.text.size(); ++i) {
      if (row.text[i] != ' ') used.insert(static_cast<int>(i) + 1);
    }
  }
  Columns result{*used.begin(), *used.rbegin(), {}};
  int previous = result.first;
  for (int column : used) {
    if (column > previous + 1) result.gaps.push_back(column - previous - 1);
    previous = column;
  }
  return result;
}

bool blankAt(const std::string& text, int column) {
  // A row may end before the column, and what lies past its end counts as blank. The length has to
  // be tested first, or the index could run past the text.
  return static_cast<std::size_t>(column) > text.size() || text[column - 1] == ' ';
}

TEST_F(TitleScreensTest, EveryWelcomeFrameCoversTheOneBefore) {
  for (int frame = 1; frame < kWelcomeFrames; ++frame) {
    // The later frame alone on an empty screen is the model. Drawn over the earlier one it must
    // look the same, so any letter left uncovered shows as a difference.
    Screen alone(25);
    alone.moveCursor(2, centreColumn(welcomeFrame(frame + 1)));
    alone.writeText(welcomeFrame(frame + 1));

    console.clearScreen();
    for (int drawn : {frame, frame + 1}) {
      console.moveCursor(2, 1);
      console.showCentred(welcomeFrame(drawn));
    }
    EXPECT_EQ(row(2), alone.text(2, 1, 80)) << "frame " << frame + 1;
  }
  EXPECT_EQ(welcomeFrame(1), "WELCOME TO...");
  EXPECT_EQ(welcomeFrame(22), " WELCOME TO..." + std::string(55, ' '));
}

TEST(TwinkleStar, GrowsSparklesShrinksAndEndsBlank) {
  FakeClock clock;
  CellWatcher watcher(clock, 3, 6);
  test::FakePrinter printer(clock);
  Console console(watcher, clock, printer, 25);
  twinkleStar(console, 3, 6, 0.05);
  // One entry for each pause: twelve at 0.05 seconds make the 0.6 checked below. The closing 32 is
  // a blank, so the star wipes itself out.
  EXPECT_EQ(watcher.seen,
            (std::vector<int>{250, 249, 249, 236, 15, 236, 15, 236, 249, 249, 250, 32}));
  EXPECT_EQ(console.screen().cell(3, 6).ch, ' ');
  EXPECT_NEAR(clock.now(), 0.6, 1e-9);
}

TEST(TitleArt, ZemiFollowsItsConstructionRules) {
  const auto rows = zemiRows();
  ASSERT_EQ(rows.size(), 10u);
  // One pair for each row: the only character it may hold besides blanks, and its colour.
  const std::pair<int, int> shades[] = {{176, 9},  {176, 9},  {176, 5}, {177, 5}, {178, 13},
                                        {219, 13}, {178, 13}, {177, 5}, {176, 5}, {176, 9}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_LE(rows[r].text.size(), 80u);
    EXPECT_EQ(static_cast<int>(rows[r].colour), shades[r].second) << "row " << r + 1;
    // Plain char may be signed and would turn 176 into a negative number, so the codes are read as
    // unsigned char.
    for (unsigned char c : rows[r].text) {
      EXPECT_TRUE(c == ' ' || c == shades[r].first) << "row " << r + 1 << " has " << int{c};
    }
  }
  // The bars fill the top and bottom rows, so the first letter starts there at column 7.
  EXPECT_EQ(rows[0].text.find_first_not_of(' '), 6u);
  EXPECT_EQ(rows[9].text.find_first_not_of(' '), 6u);
  const Columns columns = columnsOf(rows);
  EXPECT_EQ(columns.first, 7);
  EXPECT_EQ(columns.gaps, (std::vector<int>{5, 5, 5})) << "four letters, 5 blanks apart";
  // The art starts in screen row 4, so index 4 is row 8. A star ends by blanking its cell, which
  // would leave a hole if a letter stood there.
  EXPECT_TRUE(blankAt(rows[4].text, 49)) << "star cell (8, 49)";
}

TEST(TitleArt, BravaFollowsItsConstructionRules) {
  const auto rows = bravaRows();
  ASSERT_EQ(rows.size(), 5u);
  const std::set<int> pieces = {182, 183, 186, 189, 196, 199, 208, 210, 211, 214, 32};
  const int colours[] = {9, 5, 13, 5, 9};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_LE(rows[r].text.size(), 80u);
    EXPECT_EQ(static_cast<int>(rows[r].colour), colours[r]);
    for (unsigned char c : rows[r].text) EXPECT_TRUE(pieces.count(c)) << int{c};
  }
  const Columns columns = columnsOf(rows);
  EXPECT_EQ(columns.first, 18);
  EXPECT_EQ(columns.gaps, (std::vector<int>{2, 2, 2, 2})) << "five letters, 2 blanks apart";
  EXPECT_TRUE(blankAt(rows[0].text, 17)) << "star cell (16, 17)";
  EXPECT_TRUE(blankAt(rows[0].text, 68)) << "star cell (16, 68)";
}

TEST(TitleArt, KeyboardPictureHasBlackKeysWhereTheOctavesPutThem) {
  const auto picture = keyboardPicture();
  // The picture is six rows of 71 characters one after another, with nothing between them; row and
  // column count from 0 here.
  auto at = [&](int row, int c) {
    return int{picture[static_cast<std::size_t>(row) * 71 + static_cast<std::size_t>(c)]};
  };
  // Boundaries 3 and 7 of each octave (columns 6, 14, 20, ...) have no black key.
  const std::set<int> plain = {6, 14, 20, 28, 34, 42, 48, 56, 62};
  // Odd columns are the faces of the white keys, 35 of them, and even columns the boundaries
  // between them. Column 2 is such a boundary with a black key on it, column 6 one without.
  for (int c = 0; c <= 70; ++c) {
    const bool edge = c == 0 || c == 70;
    const bool black = !edge && c % 2 == 0 && !plain.count(c);
    if (edge) {
      EXPECT_EQ(at(0, c), c == 0 ? 218 : 191);
      EXPECT_EQ(at(5, c), c == 0 ? 192 : 217);
    } else if (c % 2 == 1) {
      EXPECT_EQ(at(0, c), 196);
      for (int row = 1; row <= 4; ++row) EXPECT_EQ(at(row, c), 32) << "white key at " << c;
      EXPECT_EQ(at(5, c), 196);
    } else {
      EXPECT_EQ(at(0, c), black ? 220 : 194) << "column " << c;
      for (int row = 1; row <= 3; ++row) EXPECT_EQ(at(row, c), black ? 219 : 179) << c;
      // A black key reaches down to row 3; in row 4 the line between its two white neighbours
      // shows again, as at a plain boundary.
      EXPECT_EQ(at(4, c), 179);
      EXPECT_EQ(at(5, c), 193);
    }
    if (edge) {
      for (int row = 1; row <= 4; ++row) EXPECT_EQ(at(row, c), 179);
    }
  }
}

TEST(TitleArt, LetteringRowsAreTheirRunsExpanded) {
  const auto rows = letteringRows();
  ASSERT_EQ(rows.size(), 9u);
  const std::size_t widths[] = {74, 65, 74, 77, 70, 69, 66, 66, 66};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), widths[r]) << "screen row " << r + 2;
    EXPECT_EQ(rows[r].substr(0, 7), "       ");
    for (unsigned char c : rows[r]) EXPECT_TRUE(c == 32 || (c >= 176 && c <= 178)) << int{c};
  }
  // \xB0, \xB1 and \xB2 are 176, 177 and 178, the three codes the loop above allows.
  EXPECT_EQ(rows[0].substr(7, 4), std::string(4, '\xB0'));
  EXPECT_EQ(rows[0].substr(43, 12), std::string(12, '\xB2'));
  EXPECT_EQ(rows[8].substr(52, 1), "\xB1") << "the foot of the slash";
  EXPECT_EQ(rows[8].substr(63, 3), std::string(3, '\xB2'));
}

TEST_F(TitleScreensTest, WelcomeScreenAnimatesForAboutFourSecondsThenWaits) {
  EXPECT_THROW(showWelcomeScreen(console), ScriptEnded) << "it waits for a key at the end";
  // The terms are 0.96, 0.84, 0.06, 1.44 and 0.6, together 3.9 seconds, the figure the next test
  // expects as well.
  EXPECT_NEAR(clock.now(), 24 * 0.04 + 21 * 0.04 + 0.06 + 36 * 0.04 + 12 * 0.05, 1e-6);

  EXPECT_EQ(row(1), std::string(80, ' ')) << "the rising text is gone";
  // The last frame has 14 + 55 = 69 characters and starts after 5 blanks. With the blank it begins
  // with, its W stands in column 7, where the colour is read next.
  EXPECT_EQ(row(2), padded("     " + welcomeFrame(22)));
  EXPECT_EQ(screen().fg(2, 7), 9);
  const auto zemi = zemiRows();
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(row(4 + r), padded(zemi[static_cast<std::size_t>(r)].text));
    EXPECT_EQ(screen().fg(4 + r, 7), static_cast<int>(zemi[static_cast<std::size_t>(r)].colour));
  }
  const auto brava = bravaRows();
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(row(16 + r), padded(brava[static_cast<std::size_t>(r)].text));
    EXPECT_EQ(screen().fg(16 + r, 18), static_cast<int>(brava[static_cast<std::size_t>(r)].colour));
  }
  for (int r : {3, 14, 15, 21, 23, 24, 25}) EXPECT_EQ(row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(screen().text(22, 14, 51), " W5/W7 Voice File Management Program  Version Y2.D ");
  EXPECT_EQ(screen().fg(22, 15), 15);
}

TEST_F(TitleScreensTest, KeysTypedDuringTheAnimationsWaitInOrder) {
  keys.press(Key::character('a'), /*duringDelay=*/true);
  keys.press(Key::character('b'));  // ends the welcome screen
  keys.press(Key::character('c'), /*duringDelay=*/true);
  keys.pressOther();  // ends the title screen
  showWelcomeScreen(console);
  EXPECT_NEAR(clock.now(), 3.9, 1e-6) << "an early key does not shorten the animation";
  showTitleScreen(console);
  // The title screen adds twelve pauses of 0.08 seconds, as many as one twinkling star makes,
  // whatever was typed before it.
  EXPECT_NEAR(clock.now(), 3.9 + 12 * 0.08, 1e-6);
  // The keys that ended the two screens come out as well, each in its place: waiting for a key
  // does not take it from the queue. The final nullopt shows that none is handed out twice.
  EXPECT_EQ(console.pollKey(), Key::character('a'));
  EXPECT_EQ(console.pollKey(), Key::character('b'));
  EXPECT_EQ(console.pollKey(), Key::character('c'));
  EXPECT_EQ(console.pollKey(), (Key{Key::Kind::Other, 0}));
  EXPECT_EQ(console.pollKey(), std::nullopt);
}

TEST_F(TitleScreensTest, TitleScreenLayout) {
  // These colours differ from the pair checked at the end, so that pair must have been set by the
  // title screen itself.
  console.setColours(Colour::White, Colour::Black);
  EXPECT_THROW(showTitleScreen(console), ScriptEnded);
  EXPECT_EQ(row(1), padded("       Zemi-Brava for the..."));
  EXPECT_EQ(screen().fg(1, 8), 9);
  const auto lettering = letteringRows();
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(row(2 + r), padded(lettering[static_cast<std::size_t>(r)])) << "row " << 2 + r;
  }
  EXPECT_EQ(screen().fg(2, 8), 13);
  EXPECT_EQ(row(11), std::string(80, ' '));

  // Panel: knobs on black, grilles on red, a blue and a green strip below.
  EXPECT_EQ(screen().text(12, 3, 5), "\xDB\xDB\x08\xDB\x08");
  const std::pair<int, int> panel[] = {{3, 0}, {15, 4}, {33, 0}, {53, 4}, {73, 4}};
  for (auto [column, background] : panel) EXPECT_EQ(screen().bg(12, column), background) << column;
  // Pairs of column and background. Columns 3 and 4 fix where the strip turns blue, 32 and 33
  // where blue gives way to green.
  const std::pair<int, int> strip[] = {{3, 4}, {4, 1}, {32, 1}, {33, 2}, {73, 2}};
  for (auto [column, background] : strip) EXPECT_EQ(screen().bg(13, column), background) << column;
  EXPECT_EQ(screen().fg(13, 40), 8);
  // Index 73 is column 74: the panel ends in column 73 and the last seven columns stay blank.
  EXPECT_EQ(row(12).substr(73), std::string(7, ' '));

  const auto picture = keyboardPicture();
  for (int r = 0; r < 6; ++r) {
    const auto first = picture.begin() + std::ptrdiff_t{71} * r;
    const std::string expected(first, first + 71);
    EXPECT_EQ(screen().text(14 + r, 3, 71), expected);
    EXPECT_EQ(screen().fg(14 + r, 3), 0);
    // The 71 characters from column 3 end in column 73, so column 74 must be black again.
    EXPECT_EQ(screen().bg(14 + r, 73), 7);
    EXPECT_EQ(screen().bg(14 + r, 74), 0);
  }
  EXPECT_EQ(row(20), std::string(80, ' '));

  EXPECT_EQ(screen().text(21, 30, 21), " *** ZEMI-BRAVA! *** ");
  EXPECT_EQ(screen().text(22, 14, 51), " W5/W7 Voice File Management Program  Version Y2.D ");
  // The first and last cell of each banner: 30 + 21 - 1 = 50 and 14 + 51 - 1 = 64.
  for (auto [r, c] : {std::pair{21, 30}, {21, 50}, {22, 14}, {22, 64}}) {
    EXPECT_EQ(screen().bg(r, c), 1) << "banner on blue at " << r << "," << c;
    EXPECT_EQ(screen().fg(r, c), 15);
  }
  EXPECT_EQ(screen().bg(21, 29), 0);
  EXPECT_EQ(screen().cell(5, 71).ch, ' ');
  EXPECT_EQ(screen().bg(5, 71), 0) << "the star on black";
  EXPECT_EQ(screen().foreground(), 11);
  EXPECT_EQ(screen().background(), 0);
}

}  // namespace
}  // namespace zem
