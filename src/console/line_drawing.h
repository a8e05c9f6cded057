#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zem {

/// The character of a terminal's own line-drawing set (the VT100 alternate character set, named
/// by the letter that terminal descriptions and curses' ACS_ names use: 'x' is ACS_VLINE) that
/// looks most like a code page 437 byte, if the set has one. Double lines map to single ones, all
/// three shades to the checker board, every block to the solid block.
std::optional<char> lineDrawingCode(std::uint8_t byte);

/// Whether a terminal has the line-drawing character of a letter, by its description's acsc
/// capability: pairs of a letter and the character the terminal shows it with.
bool hasLineDrawing(std::string_view acsc, char code);

}  // namespace zem
