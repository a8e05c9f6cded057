#include "config/settings_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "text/answer_rules.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::size_t kLineCount = 4;
constexpr char kEndOfFile = 26;
constexpr std::string_view kLineEnd = "\r\n";

// Lines 2 to 4, in file order, with the colour a line falls back to.
struct ColourLine {
  double Settings::*colour;
  double fallback;
};
constexpr std::array<ColourLine, kLineCount - 1> kColourLines = {{
    {&Settings::nameColour, 2},
    {&Settings::numberColour, 7},
    {&Settings::borderColour, 3},
}};

constexpr int kLastColour = 15;

// The lines of the file, at most four. A carriage return ends a line (with the line feed
// after it), and so does a line feed alone, as other editors write it; an end-of-file byte
// ends the text.
std::vector<std::string> configLines(std::string_view text) {
  text = text.substr(0, text.find(kEndOfFile));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (lines.size() < kLineCount && at < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
    if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

// A colour the screen cannot show is taken as the default, so the main screen stays readable.
// The colour is held at single precision, as a typed number is, so that written back as number
// text it reads as the same colour.
double colourFromLine(std::string_view line, double fallback) {
  const double typed = leadingNumber(line);
  if (!(std::fabs(typed) <= kLastColour + 1)) return fallback;
  const double value = static_cast<float>(typed);
  const long long shown = roundHalfEven(value);
  return shown >= 0 && shown <= kLastColour ? value : fallback;
}

std::string joinLines(const std::array<std::string, kLineCount>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

}  // namespace

bool readSettingsText(std::string_view text, Settings& settings) {
  const std::vector<std::string> lines = configLines(text);
  if (!lines.empty()) settings.defaultVoiceFile = lines[0];
  if (lines.size() != kLineCount) return false;
  for (std::size_t i = 0; i < kColourLines.size(); ++i) {
    settings.*kColourLines[i].colour = colourFromLine(lines[i + 1], kColourLines[i].fallback);
  }
  return true;
}

std::string defaultSettingsText(std::string_view defaultVoiceFile) {
  std::array<std::string, kLineCount> lines{std::string(defaultVoiceFile)};
  for (std::size_t i = 0; i < kColourLines.size(); ++i) {
    lines[i + 1] = printedNumber(kColourLines[i].fallback);
  }
  return joinLines(lines);
}

std::string settingsText(std::string_view fileName, double nameColour, double numberColour,
                         double borderColour) {
  return joinLines({std::string(fileName), numberText(nameColour), numberText(numberColour),
                    numberText(borderColour)});
}

}  // namespace zem
