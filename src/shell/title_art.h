#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/screen.h"

namespace zem {

/// A row of a picture drawn in one foreground colour on black.
struct ArtRow {
  Colour colour;
  std::string text;  ///< code page 437 bytes
};

/// A stretch of a panel row written in one pair of colours.
struct PanelPiece {
  Colour foreground;
  Colour background;
  std::string text;  ///< code page 437 bytes
};

inline constexpr int kWelcomeFrames = 22;
inline constexpr int kPictureRows = 6;
inline constexpr int kPictureColumns = 71;
inline constexpr std::size_t kPictureCells = std::size_t{kPictureRows} * kPictureColumns;

/// Frame 1 to 22 of the welcome text, each at least as wide as the one before.
std::string welcomeFrame(int frame);

/// The ZEMI logo, screen rows 4 to 13, written from column 1.
std::vector<ArtRow> zemiRows();

/// The BRAVA logo, screen rows 16 to 20, written from column 1.
std::vector<ArtRow> bravaRows();

/// The W5/7 lettering of the title screen, screen rows 2 to 10, written from column 1.
std::vector<std::string> letteringRows();

/// The keyboard's top panel, screen rows 12 and 13 from column 3.
std::vector<std::vector<PanelPiece>> panelRows();

/// The five-octave keyboard, 6 rows of 71 codes in row order.
std::span<const std::uint8_t, kPictureCells> keyboardPicture();

}  // namespace zem
