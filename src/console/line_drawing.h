#pragma once

#include <cstdint>
#include <optional>

namespace zem {

/// The character of a terminal's own line-drawing set (the VT100 alternate character set, named
/// by the letter that terminal descriptions and curses' ACS_ names use: 'x' is ACS_VLINE) that
/// looks most like a code page 437 byte, if the set has one. Double lines map to single ones, all
/// three shades to the checker board, every block to the solid block.
std::optional<char> lineDrawingCode(std::uint8_t byte);

}  // namespace zem
