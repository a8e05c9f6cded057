/*
 * Plays the two opening screens on a console and waits for a key at the end of each. The console's
 * cursor and colours are shared state, so the order of the calls is the layout: logos, lettering
 * and banners go on from where the last call left the cursor, while greeting, panel, keys and
 * stars move to fixed cells. Text takes the colours set last, also across helpers.
 */
#include "shell/title_screens.h"

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "library/librarian.h"
#include "shell/title_art.h"

namespace zem {
namespace {

constexpr std::string_view kWelcome = "WELCOME TO...";

// Small dot, bullet, infinity, sun: the star grows, sparkles, shrinks and leaves a blank.
constexpr std::array<std::uint8_t, 12> kStarFrames = {250, 249, 249, 236, 15,  236,
                                                      15,  236, 249, 249, 250, 32};

// A twinkle ends in a blank, so its cell must be one the logo does not use. In row 8 the M has
// strokes at columns 39, 40, 44 to 47, 51 and 52, which leaves column 49 free.
struct Star {
  int row;
  int column;
  double frameTime;
};
// Beside the logo; the logo leaves these cells empty.
constexpr std::array<Star, 4> kWelcomeStars = {
    {{16, 68, 0.04}, {8, 49, 0.04}, {3, 6, 0.04}, {16, 17, 0.05}}};

std::string versionLine() {
  return " W5/W7 Voice File Management Program  " + std::string(kVersionLabel) + " ";
}

void writeArt(Console& console, const std::vector<ArtRow>& rows) {
  for (const ArtRow& row : rows) {
    console.setColours(row.colour, Colour::Black);
    console.writeLine(row.text);
  }
}

// The greeting climbs from row 24 to row 1; each step shows in the colour picked at the end
// of the step before.
void riseGreeting(Console& console) {
  // As long as the greeting, so that centring puts the blanks on the same 13 cells.
  const std::string blanks(kWelcome.size(), ' ');
  for (int row = 24; row >= 1; --row) {
    console.moveCursor(row, 1);
    console.showCentred(kWelcome);
    console.setColours(colourNumbered(console.randomInRange(1, 15)), Colour::Black);
    console.delaySeconds(0.04);
    console.moveCursor(row, 1);
    console.showCentred(blanks);
  }
}

// Runs for 21 × 0.04 + 0.06 = 0.9 seconds. Each frame covers the one before, so nothing is wiped
// in between.
void spreadGreeting(Console& console) {
  console.setColours(Colour::LightBlue, Colour::Black);
  for (int frame = 1; frame <= kWelcomeFrames; ++frame) {
    console.moveCursor(2, 1);
    console.showCentred(welcomeFrame(frame));
    console.delaySeconds(frame < kWelcomeFrames ? 0.04 : 0.06);
  }
}

void drawPanel(Console& console) {
  int row = 12;
  for (const std::vector<PanelPiece>& pieces : panelRows()) {
    console.moveCursor(row++, 3);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      console.setColours(pieces[i].foreground, pieces[i].background);
      if (i + 1 < pieces.size()) {
        console.writeText(pieces[i].text);
      } else {
        console.writeLine(pieces[i].text);
      }
    }
  }
}

// Each key is placed on its own cell, so nothing here wraps or scrolls.
void drawKeyboard(Console& console) {
  console.setColours(Colour::Black, Colour::LightGrey);
  const auto picture = keyboardPicture();
  for (int row = 1; row <= kPictureRows; ++row) {
    for (int column = 1; column <= kPictureColumns; ++column) {
      // The first cell lands on screen row 14, column 3, right under the panel, and the last on
      // row 19, column 73.
      console.moveCursor(13 + row, 2 + column);
      const auto code = picture[static_cast<std::size_t>((row - 1) * kPictureColumns + column - 1)];
      console.writeLine(std::string(1, static_cast<char>(code)));
    }
  }
}

}  // namespace

void twinkleStar(Console& console, int row, int column, double frameTime) {
  for (std::uint8_t frame : kStarFrames) {
    console.moveCursor(row, column);
    console.writeLine(std::string(1, static_cast<char>(frame)));
    console.delaySeconds(frameTime);
  }
}

void showWelcomeScreen(Console& console) {
  console.clearScreen();
  riseGreeting(console);
  spreadGreeting(console);
  // This empty line and the ones below set the logos on rows 4 to 13 and 16 to 20, the rows the
  // star cells are chosen for.
  console.writeLine();
  writeArt(console, zemiRows());
  console.setColours(Colour::White, Colour::Black);
  console.writeLine();
  console.writeLine();
  writeArt(console, bravaRows());
  console.setColours(Colour::White, Colour::Black);
  console.writeLine();
  console.showCentred(versionLine());
  for (const Star& star : kWelcomeStars)
    twinkleStar(console, star.row, star.column, star.frameTime);
  console.waitForKey();
}

void showTitleScreen(Console& console) {
  console.clearScreen();
  console.setColours(Colour::LightBlue, Colour::Black);
  console.writeLine("       Zemi-Brava for the...");
  for (const std::string& row : letteringRows()) {
    console.setColours(Colour::LightPurple, Colour::Black);
    console.writeLine(row);
  }
  drawPanel(console);
  drawKeyboard(console);
  console.writeLine();
  // Background 9 shows as blue: the text screen has eight backgrounds.
  console.setColours(Colour::White, Colour::LightBlue);
  console.showCentred(" *** ZEMI-BRAVA! *** ");
  console.showCentred(versionLine());
  // The star's closing blank takes the colours in force, so without this it would leave a blue
  // cell. Column 71 of row 5 is the first blank behind the eleven 178s of the fourth lettering
  // row.
  console.setColours(Colour::White, Colour::Black);
  twinkleStar(console, 5, 71, 0.08);
  console.setColours(Colour::LightCyan, Colour::Black);
  console.waitForKey();
}

}  // namespace zem
