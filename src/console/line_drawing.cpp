/*
 * Maps code page 437 bytes to letters of the VT100 line-drawing set and tells whether a terminal
 * offers a given letter. The look-alike pairs are spread at compile time into a table indexed by
 * byte, which lineDrawingCode reads directly, while hasLineDrawing searches the terminal's acsc
 * string. Neither checks the other, so a caller needs both a code and a match before drawing with
 * it.
 */
#include "console/line_drawing.h"

#include <array>
#include <utility>

namespace zem {
namespace {

// The set's letters, by the ACS_ names of curses.
constexpr char kVline = 'x', kHline = 'q', kUlCorner = 'l', kUrCorner = 'k', kLlCorner = 'm',
               kLrCorner = 'j', kLtee = 't', kRtee = 'u', kBtee = 'v', kTtee = 'w', kPlus = 'n',
               kCkBoard = 'a', kBlock = '0', kDiamond = '`', kBullet = '~', kUarrow = '-',
               kDarrow = '.', kRarrow = '+', kLarrow = ',', kSterling = '}', kPi = '{',
               kPlMinus = 'g', kGequal = 'z', kLequal = 'y', kDegree = 'f';

// ACS_BOARD ('h') is left out: VT100-like terminals (xterm, tmux) show it as the newline symbol.
constexpr std::pair<std::uint8_t, char> kLookAlikes[] = {
    {4, kDiamond},    {7, kBullet},     {24, kUarrow},    {25, kDarrow},    {26, kRarrow},
    {27, kLarrow},    {156, kSterling}, {176, kCkBoard},  {177, kCkBoard},  {178, kCkBoard},
    {179, kVline},    {180, kRtee},     {181, kRtee},     {182, kRtee},     {183, kUrCorner},
    {184, kUrCorner}, {185, kRtee},     {186, kVline},    {187, kUrCorner}, {188, kLrCorner},
    {189, kLrCorner}, {190, kLrCorner}, {191, kUrCorner}, {192, kLlCorner}, {193, kBtee},
    {194, kTtee},     {195, kLtee},     {196, kHline},    {197, kPlus},     {198, kLtee},
    {199, kLtee},     {200, kLlCorner}, {201, kUlCorner}, {202, kBtee},     {203, kTtee},
    {204, kLtee},     {205, kHline},    {206, kPlus},     {207, kBtee},     {208, kBtee},
    {209, kTtee},     {210, kTtee},     {211, kLlCorner}, {212, kLlCorner}, {213, kUlCorner},
    {214, kUlCorner}, {215, kPlus},     {216, kPlus},     {217, kLrCorner}, {218, kUlCorner},
    {219, kBlock},    {220, kBlock},    {221, kBlock},    {222, kBlock},    {223, kBlock},
    {227, kPi},       {241, kPlMinus},  {242, kGequal},   {243, kLequal},   {248, kDegree},
    {249, kBullet},   {250, kBullet},
};

// Bytes without a look-alike stay zero, which lineDrawingCode takes as none; kBlock is the digit
// '0', not zero, so it remains distinct.
constexpr std::array<char, 256> kCodes = [] {
  std::array<char, 256> codes{};
  for (const auto& [byte, code] : kLookAlikes) codes[byte] = code;
  return codes;
}();

}  // namespace

std::optional<char> lineDrawingCode(std::uint8_t byte) {
  if (kCodes[byte] == 0) return std::nullopt;
  return kCodes[byte];
}

bool hasLineDrawing(std::string_view acsc, char code) {
  // Steps by pairs so that only the letters are compared: in "jkxx" a search for 'k' fails, since
  // there it is what 'j' is shown with. An odd last character is ignored, and an empty string
  // gives false.
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == code) return true;
  }
  return false;
}

}  // namespace zem
