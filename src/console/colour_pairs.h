#pragma once

namespace zem {

/// How many of the 16 text colours a terminal with so many colours and colour pairs shows as
/// foregrounds: 16, 8 (a bright one then shows as its dark twin in bold) or 0 (no colour).
int foregroundsShown(int colours, int pairs);

/// The terminal's number (the ANSI order, as curses' COLOR_ constants) for text colour 0 to 15;
/// 8 to 15 are the bright twins of 0 to 7.
short terminalColour(int colour);

/// The colour pair a foreground and a background (0 to 7) are drawn with, on a terminal showing
/// so many foregrounds. Pair 0, the terminal's default, is light grey on black.
short colourPair(int foreground, int background, int foregrounds);

/// How a cell's colours are drawn.
struct CellColours {
  short pair = 0;
  bool bold = false;
  bool operator==(const CellColours&) const = default;
};

/// The pair and boldness that show a foreground (0 to 15) on a background (0 to 7).
CellColours cellColours(int foreground, int background, int foregrounds);

}  // namespace zem
