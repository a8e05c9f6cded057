/*
 * Builds the title pictures as code page 437 bytes and leaves cursor, colours and timing to the
 * caller. The two logos are put together from letter tables, one screen row at a time across all
 * letters; the lettering and the panel are unpacked from runs by expand(); the keyboard is worked
 * out at compile time from one set of codes per row. Widths matter throughout, because the rows
 * are drawn at fixed columns and the welcome frames are drawn over one another.
 */
#include "shell/title_art.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "text/cp437.h"

namespace zem {
namespace {

/// count × one code page 437 character.
struct Run {
  // Must not be negative: expand() casts it to an unsigned size, and -1 would ask for more than a
  // string can hold.
  int count;
  std::uint8_t code;
};

// Unpacks the runs from left to right, one byte per screen cell, so the counts of a row add up to
// its width: {2, 219}, {1, 8} gives the three bytes 219, 219, 8.
std::string expand(std::initializer_list<Run> runs) {
  std::string text;
  for (const Run& run : runs)
    text.append(static_cast<std::size_t>(run.count), static_cast<char>(run.code));
  return text;
}

// Frames 1 to 6 spread the letters, 7 to 13 close them again, all centred on one row.
constexpr std::array<std::string_view, 13> kSpreadingFrames = {
    "WELCOME TO...",           "W ELCOME T O...",         "W E LCOME  T O...",
    "W E L COME   T O...",     "W E L C OM E   T O...",   "W E L C O M E   T O ...",
    "W E L C OM E   T O ... ", "  W E L COME   T O...  ", "   W E LCOME  T O...   ",
    "    W ELCOME  T O...   ", "     WELCOME TO...     ", "   WELCOME TO...       ",
    " WELCOME TO...         "};

// Frames 14 to 22: the growing tail of blanks slides the centred text to the left.
constexpr std::array<int, 9> kSlidingTails = {13, 17, 22, 28, 33, 38, 43, 49, 55};

// The ZEMI letters: '#' is a stroke, drawn in the shade of its row. Strokes are two
// characters wide and the bars fill a letter's top and bottom rows.
constexpr int kLogoRows = 10;
using Glyph = std::array<std::string_view, kLogoRows>;
// clang-format off
constexpr std::array<Glyph, 4> kZemi = {{
    {
        "############",
        "          ##",
        "         ## ",
        "       ##   ",
        "      ##    ",
        "    ##      ",
        "   ##       ",
        " ##         ",
        "##          ",
        "############",
    },
    {
        "##########",
        "##        ",
        "##        ",
        "##        ",
        "########  ",
        "########  ",
        "##        ",
        "##        ",
        "##        ",
        "##########",
    },
    {
        "##          ##",
        "####      ####",
        "## ##    ## ##",
        "##  ##  ##  ##",
        "##   ####   ##",
        "##    ##    ##",
        "##          ##",
        "##          ##",
        "##          ##",
        "##          ##",
    },
    {
        "######",
        "  ##  ",
        "  ##  ",
        "  ##  ",
        "  ##  ",
        "  ##  ",
        "  ##  ",
        "  ##  ",
        "  ##  ",
        "######",
    },
}};
// clang-format on

struct Shade {
  std::uint8_t code;
  Colour colour;
};
// Light at the edges, solid in the middle: one shade and colour per row.
constexpr std::array<Shade, kLogoRows> kZemiShades = {{{176, Colour::LightBlue},
                                                       {176, Colour::LightBlue},
                                                       {176, Colour::Purple},
                                                       {177, Colour::Purple},
                                                       {178, Colour::LightPurple},
                                                       {219, Colour::LightPurple},
                                                       {178, Colour::LightPurple},
                                                       {177, Colour::Purple},
                                                       {176, Colour::Purple},
                                                       {176, Colour::LightBlue}}};
constexpr int kZemiIndent = 6;
constexpr int kZemiGap = 5;

// The BRAVA letters, drawn only with the pieces that join double verticals to single
// horizontals (CP437 182, 183, 186, 189, 196, 199, 208, 210, 211, 214).
constexpr int kBravaRows = 5;
using LineGlyph = std::array<std::string_view, kBravaRows>;
constexpr LineGlyph kB = {"╓──────╖", "║      ║", "╟──────╢", "║      ║", "╙──────╜"};
constexpr LineGlyph kR = {"╓──────╖", "║      ║", "╟──╥───╜", "║  ╙───╖", "╨      ╨"};
constexpr LineGlyph kA = {"╓──────╖", "║      ║", "╟──────╢", "║      ║", "╨      ╨"};
constexpr LineGlyph kV = {"╥      ╥", "║      ║", "║      ║", "╙╖    ╓╜", " ╙────╜ "};
constexpr std::array<LineGlyph, 5> kBrava = {kB, kR, kA, kV, kA};
constexpr std::array<Colour, kBravaRows> kBravaColours = {
    Colour::LightBlue, Colour::Purple, Colour::LightPurple, Colour::Purple, Colour::LightBlue};
// Five letters of 8 and four gaps of 2 make 48 characters, so a row is 65 wide and the B starts at
// column 18, right behind the star at column 17.
constexpr int kBravaIndent = 17;
constexpr int kBravaGap = 2;

// Boundary k between white keys carries a black key except between the third and fourth
// and the seventh and first white key of each octave.
constexpr bool hasBlackKey(int boundary) {
  return boundary % 7 != 0 && boundary % 7 != 3;
}

// The codes that make up one picture row. The fifth row has 179 for blackKey and plainBoundary
// alike, which is how the black keys end above the white ones' lower part.
struct PictureCodes {
  std::uint8_t leftEdge;
  std::uint8_t keyInside;
  std::uint8_t blackKey;
  std::uint8_t plainBoundary;
  std::uint8_t rightEdge;
};
// Top edge, three rows of black keys, the white keys' lower part, bottom edge.
constexpr std::array<PictureCodes, kPictureRows> kPictureRules = {{
    {218, 196, 220, 194, 191},
    {179, 32, 219, 179, 179},
    {179, 32, 219, 179, 179},
    {179, 32, 219, 179, 179},
    {179, 32, 179, 179, 179},
    {192, 196, 193, 193, 217},
}};

// Even columns are edges or boundaries, odd ones the inside of a white key, so 71 columns hold 35
// white keys, five octaves of seven.
constexpr std::array<std::uint8_t, kPictureCells> buildKeyboardPicture() {
  std::array<std::uint8_t, kPictureCells> picture{};
  for (int row = 0; row < kPictureRows; ++row) {
    const PictureCodes& codes = kPictureRules[static_cast<std::size_t>(row)];
    for (int c = 0; c < kPictureColumns; ++c) {
      std::uint8_t code = codes.keyInside;
      // The edges are tested first because columns 0 and 70 are even too. As boundaries 0 and 35
      // they would get the plain code, 194 instead of the corners 218 and 191 in the top row.
      if (c == 0) {
        code = codes.leftEdge;
      } else if (c == kPictureColumns - 1) {
        code = codes.rightEdge;
      } else if (c % 2 == 0) {
        // Column 2 is boundary 1 and takes the black key's code; column 6 is boundary 3 and takes
        // the plain one.
        code = hasBlackKey(c / 2) ? codes.blackKey : codes.plainBoundary;
      }
      // Row 1, column 6 goes to cell 71 + 6 = 77; drawKeyboard() reads the cells by the same sum.
      picture[static_cast<std::size_t>(row) * kPictureColumns + static_cast<std::size_t>(c)] = code;
    }
  }
  return picture;
}

constexpr auto kKeyboardPicture = buildKeyboardPicture();

}  // namespace

// Throws std::out_of_range for 0 or 23, so that neither table is read outside its bounds; together
// they must hold kWelcomeFrames entries, 13 + 9 = 22. The caller wipes nothing between frames, so
// none may be narrower than the one before: frames 7 to 13 keep the 23 characters of frame 6 while
// the letters close up.
std::string welcomeFrame(int frame) {
  if (frame < 1 || frame > kWelcomeFrames) throw std::out_of_range("welcome frame");
  if (frame <= static_cast<int>(kSpreadingFrames.size())) {
    return std::string(kSpreadingFrames[static_cast<std::size_t>(frame - 1)]);
  }
  // Frame 14 takes entry 14 - 13 - 1 = 0 and frame 22 entry 8. The whole text grows from 14 + 13 =
  // 27 to 14 + 55 = 69 characters, and centring moves the letters left by about half of what is
  // added.
  const int tail = kSlidingTails[static_cast<std::size_t>(frame) - kSpreadingFrames.size() - 1];
  return " WELCOME TO..." + std::string(static_cast<std::size_t>(tail), ' ');
}

std::vector<ArtRow> zemiRows() {
  std::vector<ArtRow> rows;
  for (std::size_t r = 0; r < kLogoRows; ++r) {
    std::string text(kZemiIndent, ' ');
    for (std::size_t letter = 0; letter < kZemi.size(); ++letter) {
      if (letter > 0) text.append(kZemiGap, ' ');
      for (char c : kZemi[letter][r])
        text += c == '#' ? static_cast<char>(kZemiShades[r].code) : ' ';
    }
    rows.push_back({kZemiShades[r].colour, text});
  }
  return rows;
}

std::vector<ArtRow> bravaRows() {
  std::vector<ArtRow> rows;
  for (std::size_t r = 0; r < kBravaRows; ++r) {
    std::string text(kBravaIndent, ' ');
    for (std::size_t letter = 0; letter < kBrava.size(); ++letter) {
      if (letter > 0) text.append(kBravaGap, ' ');
      // The letters are UTF-8 in the tables, where a side piece takes three bytes: two of them and
      // six blanks are 12 bytes but 8 cells. Converted, each cell is one byte.
      text += utf8ToCp437(kBrava[letter][r]);
    }
    rows.push_back({kBravaColours[r], text});
  }
  return rows;
}

// Blanks carry the alignment, so a changed count shifts all that stands to its right. The slash is
// at column 60 in the second row and one column further left in each row below, down to 53 in the
// ninth.
std::vector<std::string> letteringRows() {
  // The outlined W in 176, the 5 and the 7 in 178, the slash between them in 177.
  const std::initializer_list<Run> runs[] = {
      {{7, 32}, {4, 176}, {10, 32}, {5, 176}, {10, 32}, {4, 176}, {3, 32}, {12, 178}, {19, 32}},
      {{7, 32},
       {1, 176},
       {2, 32},
       {1, 176},
       {8, 32},
       {2, 176},
       {4, 32},
       {1, 176},
       {8, 32},
       {2, 176},
       {2, 32},
       {2, 176},
       {3, 32},
       {2, 178},
       {14, 32},
       {1, 177},
       {5, 32}},
      {{7, 32},
       {1, 176},
       {2, 32},
       {1, 176},
       {6, 32},
       {2, 176},
       {2, 32},
       {2, 176},
       {2, 32},
       {1, 176},
       {6, 32},
       {2, 176},
       {2, 32},
       {2, 176},
       {5, 32},
       {11, 178},
       {4, 32},
       {1, 177},
       {15, 32}},
      {{7, 32},  {1, 176}, {2, 32}, {1, 176}, {4, 32}, {2, 176},  {2, 32}, {2, 176},
       {1, 32},  {1, 176}, {2, 32}, {1, 176}, {4, 32}, {2, 176},  {2, 32}, {2, 176},
       {16, 32}, {3, 178}, {2, 32}, {1, 177}, {1, 32}, {11, 178}, {7, 32}},
      {{7, 32},  {1, 176}, {2, 32}, {1, 176}, {2, 32},  {2, 176}, {2, 32}, {2, 176},
       {3, 32},  {1, 176}, {2, 32}, {1, 176}, {2, 32},  {2, 176}, {2, 32}, {2, 176},
       {18, 32}, {3, 178}, {1, 32}, {1, 177}, {10, 32}, {3, 178}},
      {{7, 32},
       {1, 176},
       {2, 32},
       {3, 176},
       {2, 32},
       {2, 176},
       {5, 32},
       {1, 176},
       {2, 32},
       {3, 176},
       {2, 32},
       {2, 176},
       {11, 32},
       {11, 178},
       {1, 32},
       {1, 177},
       {9, 32},
       {3, 178},
       {1, 32}},
      {{7, 32},
       {1, 176},
       {2, 32},
       {1, 176},
       {2, 32},
       {2, 176},
       {7, 32},
       {1, 176},
       {2, 32},
       {1, 176},
       {2, 32},
       {2, 176},
       {24, 32},
       {1, 177},
       {8, 32},
       {3, 178}},
      {{7, 32},
       {1, 176},
       {3, 32},
       {2, 176},
       {9, 32},
       {1, 176},
       {3, 32},
       {2, 176},
       {25, 32},
       {1, 177},
       {9, 32},
       {3, 178}},
      {{7, 32}, {4, 176}, {11, 32}, {4, 176}, {26, 32}, {1, 177}, {10, 32}, {3, 178}},
  };
  std::vector<std::string> rows;
  for (const auto& row : runs) rows.push_back(expand(row));
  return rows;
}

// Each row is split where its colours change. The first row's pieces are 12 + 18 + 20 + 21
// characters and the second's 1 + 29 + 41, both 71, the width of the keyboard below. A 219 fills
// its cell with the foreground, so the background shows only at 223 and 8.
std::vector<std::vector<PanelPiece>> panelRows() {
  struct Piece {
    Colour foreground;
    Colour background;
    std::initializer_list<Run> runs;
  };
  // 219 is the panel itself, 223 its upper edge over the speaker grilles, 8 a knob or button.
  const std::initializer_list<Piece> pieces[] = {
      {{Colour::Grey, Colour::Black, {{2, 219}, {1, 8}, {1, 219}, {1, 8}, {7, 219}}},
       {Colour::Grey,
        Colour::Red,
        {{1, 223},
         {1, 219},
         {1, 223},
         {1, 219},
         {1, 223},
         {1, 219},
         {1, 223},
         {1, 219},
         {1, 223},
         {9, 219}}},
       {Colour::Grey, Colour::Black, {{2, 219}, {6, 223}, {12, 219}}},
       {Colour::Grey,
        Colour::Red,
        {{1, 219},
         {1, 223},
         {1, 219},
         {1, 223},
         {1, 219},
         {1, 223},
         {1, 219},
         {1, 223},
         {13, 219}}}},
      {{Colour::Grey, Colour::Red, {{1, 219}}},
       {Colour::Grey, Colour::Blue, {{1, 219}, {3, 8}, {25, 219}}},
       {Colour::Grey, Colour::Green, {{10, 8}, {31, 219}}}},
  };
  std::vector<std::vector<PanelPiece>> rows;
  for (const auto& row : pieces) {
    std::vector<PanelPiece>& out = rows.emplace_back();
    for (const Piece& piece : row) {
      out.push_back({piece.foreground, piece.background, expand(piece.runs)});
    }
  }
  return rows;
}

// The picture has static storage, so the view stays valid for as long as the program runs.
std::span<const std::uint8_t, kPictureCells> keyboardPicture() {
  return kKeyboardPicture;
}

}  // namespace zem
