#pragma once

#include <array>
#include <string_view>

namespace zem {

/// The colour list both programs show before asking for colours.
inline constexpr std::array<std::string_view, 3> kColourList = {
    "   1-Blue         2-Green       3-Cyan         4-Red         5-Purple   ",
    "   6-Orange       7-Lt.Grey     8-Grey         9-Lt. Blue    10-Lt.Green",
    "   11-Lt Cyan     12-Pink       13-Lt.Purple   14-Yellow     15-White"};

/// A typed colour as it is kept: 1 to 15 as typed (fractions included), anything else 3.
constexpr double chosenColour(float typed) {
  return typed < 1 || typed > 15 ? 3.0 : typed;
}

}  // namespace zem
