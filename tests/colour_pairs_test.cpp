#include "console/colour_pairs.h"

#include <gtest/gtest.h>

#include <set>

namespace zem {
namespace {

TEST(ColourPairsTest, ForegroundsShownFollowTheColoursAndPairs) {
  struct Case {
    int colours;
    int pairs;
    int foregrounds;
  };
  const Case cases[] = {
      {256, 65536, 16}, {16, 128, 16}, {16, 127, 8}, {256, 64, 8},
      {8, 64, 8},       {8, 63, 0},    {2, 2, 0},    {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foregroundsShown(c.colours, c.pairs), c.foregrounds) << c.colours << " " << c.pairs;
  }
}

TEST(ColourPairsTest, TextColoursAreTheTerminalsAnsiColours) {
  // Black, blue, green, cyan, red, purple, orange, light grey; then their bright twins.
  const short ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(terminalColour(colour), ansi[colour]) << colour;
  }
}

// Every foreground on every background has a pair of its own that the terminal has, and light
// grey on black, the commonest cell, is the terminal's default pair 0.
TEST(ColourPairsTest, EachColourCombinationHasItsOwnPair) {
  for (const int foregrounds : {16, 8}) {
    std::set<short> pairs;
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < foregrounds; ++foreground) {
        const short pair = colourPair(foreground, background, foregrounds);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, foregrounds * 8);
        pairs.insert(pair);
      }
    }
    EXPECT_EQ(pairs.size(), static_cast<std::size_t>(foregrounds * 8));
    EXPECT_EQ(colourPair(7, 0, foregrounds), 0);
  }
}

TEST(ColourPairsTest, CellsOnLesserTerminals) {
  struct Case {
    int foreground;
    int background;
    int foregrounds;
    CellColours shown;
  };
  const Case cases[] = {
      {15, 1, 16, {colourPair(15, 1, 16), false}},
      {15, 1, 8, {colourPair(7, 1, 8), true}},
      {3, 4, 8, {colourPair(3, 4, 8), false}},
      {15, 1, 0, {0, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cellColours(c.foreground, c.background, c.foregrounds), c.shown)
        << c.foreground << " on " << c.background << " with " << c.foregrounds;
  }
}

}  // namespace
}  // namespace zem
