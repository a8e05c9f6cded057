#pragma once

namespace zem {

class Console;

/// The welcome animation ending in the ZEMI BRAVA logo; returns at a key press, which stays
/// waiting.
void showWelcomeScreen(Console& console);

/// The keyboard picture with the W5/7 lettering and banner; returns at a key press, which
/// stays waiting, with the colours 11 on 0.
void showTitleScreen(Console& console);

/// Twelve frames of a growing and shrinking star at one cell, ending blank.
void twinkleStar(Console& console, int row, int column, double frameTime);

}  // namespace zem
