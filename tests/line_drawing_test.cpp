#include "console/line_drawing.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zem {
namespace {

TEST(LineDrawingTest, BoxShadeAndBlockPiecesHaveTheirLookAlikes) {
  struct Case {
    std::uint8_t byte;
    char code;
  };
  const Case cases[] = {
      {176, 'a'}, {177, 'a'}, {178, 'a'},  // shades: the checker board
      {179, 'x'}, {196, 'q'}, {218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'}, {195, 't'},
      {180, 'u'}, {193, 'v'}, {194, 'w'}, {197, 'n'}, {219, '0'}, {220, '0'}, {223, '0'},  // blocks
      {248, 'f'}, {241, 'g'}, {227, '{'}, {156, '}'},
  };
  for (const Case& c : cases) EXPECT_EQ(lineDrawingCode(c.byte), c.code) << int{c.byte};
}

TEST(LineDrawingTest, DoubleLinesLookLikeSingleOnes) {
  // Each double or mixed piece, and the single-line piece of its shape.
  const std::pair<std::uint8_t, std::uint8_t> shapes[] = {
      {186, 179}, {205, 196}, {201, 218}, {187, 191}, {200, 192}, {188, 217},
      {204, 195}, {185, 180}, {202, 193}, {203, 194}, {206, 197}, {181, 180},
      {182, 180}, {183, 191}, {184, 191}, {189, 217}, {190, 217}, {198, 195},
      {199, 195}, {207, 193}, {208, 193}, {209, 194}, {210, 194}, {211, 192},
      {212, 192}, {213, 218}, {214, 218}, {215, 197}, {216, 197},
  };
  for (const auto& [piece, single] : shapes) {
    EXPECT_EQ(lineDrawingCode(piece), lineDrawingCode(single)) << int{piece};
  }
}

// Every box, shade and block byte has a piece; letters, digits and signs are left alone; and the
// board of squares ('h'), which VT100-like terminals show as the newline symbol, is never used.
TEST(LineDrawingTest, EveryDrawingByteAndNothingElse) {
  constexpr std::string_view kLetters = "+,-.0`afgjklmnqtuvwxyz{}~";
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = lineDrawingCode(static_cast<std::uint8_t>(byte));
    if (byte >= 176 && byte <= 223) {
      EXPECT_TRUE(code.has_value()) << byte;
    }
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(code, std::nullopt) << byte;
    }
    if (code) {
      EXPECT_NE(kLetters.find(*code), std::string_view::npos) << byte;
    }
  }
}

TEST(LineDrawingTest, TerminalHasThePiecesItsDescriptionPairs) {
  // Letters stand at the even places; the odd ones are the terminal's own characters.
  constexpr std::string_view kVt52 = "+h.k0affggolpnqprrss";
  EXPECT_TRUE(hasLineDrawing(kVt52, 'q'));
  EXPECT_TRUE(hasLineDrawing(kVt52, '0'));
  EXPECT_FALSE(hasLineDrawing(kVt52, 'a'));  // only the character '0' stands for
  EXPECT_FALSE(hasLineDrawing(kVt52, 'x'));
  EXPECT_FALSE(hasLineDrawing("", 'a'));
  EXPECT_FALSE(hasLineDrawing("a", 'a'));  // a letter without its character
}

}  // namespace
}  // namespace zem
