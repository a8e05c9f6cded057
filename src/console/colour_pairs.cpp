#include "console/colour_pairs.h"

#include <array>

namespace zem {
namespace {

// The ANSI numbers of the DOS colours 0 to 7: blue and red, cyan and yellow change places.
constexpr std::array<short, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBackgrounds = 8;
constexpr int kLightGrey = 7;

}  // namespace

int foregroundsShown(int colours, int pairs) {
  for (const int foregrounds : {16, 8}) {
    if (colours >= foregrounds && pairs >= foregrounds * kBackgrounds) return foregrounds;
  }
  return 0;
}

short terminalColour(int colour) {
  return static_cast<short>(kAnsiColour[colour & 7] + (colour >= 8 ? 8 : 0));
}

// Pair 0 cannot be changed, so the xor gives it the commonest cell, light grey on black, which
// the backend makes the terminal's default colours.
short colourPair(int foreground, int background, int foregrounds) {
  return static_cast<short>((foreground + foregrounds * background) ^ kLightGrey);
}

CellColours cellColours(int foreground, int background, int foregrounds) {
  if (foregrounds == 0) return {};
  const bool bold = foregrounds == 8 && foreground >= 8;
  return {colourPair(bold ? foreground - 8 : foreground, background, foregrounds), bold};
}

}  // namespace zem
