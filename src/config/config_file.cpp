#include "config/config_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/answer_rules.h"
#include "screen/console.h"
#include "screen/file_bytes.h"
#include "screen/file_lookup.h"

namespace zem {
namespace {

constexpr std::string_view kMissingMessage = "Configuration File Missing...Writing New File...";
constexpr std::size_t kLineCount = 4;
constexpr char kEndOfFile = 26;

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

// An existing file is replaced under the name it has, so that a folder never ends up holding
// two configuration files that differ only in case.
std::filesystem::path configFilePath() {
  return findExistingFile(kConfigFileName).value_or(std::filesystem::path(kConfigFileName));
}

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
double colourFromLine(std::string_view line, double fallback) {
  const double value = leadingNumber(line);
  const long long shown = roundHalfEven(value);
  return shown >= 0 && shown <= kLastColour ? value : fallback;
}

void writeLines(const std::array<std::string, kLineCount>& lines) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  if (const std::error_code error = writeWholeFile(configFilePath(), bytes)) {
    throw std::runtime_error("cannot write " + std::string(kConfigFileName) + ": " +
                             error.message());
  }
}

}  // namespace

void readSettings(Settings& settings, Console& console) {
  for (bool rewritten = false;; rewritten = true) {
    const FileBytes file = readWholeFile(configFilePath());
    const std::vector<std::string> lines =
        file.status == FileBytes::Status::Read
            ? configLines(std::string(file.bytes.begin(), file.bytes.end()))
            : std::vector<std::string>{};
    if (!lines.empty()) settings.defaultVoiceFile = lines[0];
    if (lines.size() == kLineCount) {
      for (std::size_t i = 0; i < kColourLines.size(); ++i) {
        settings.*kColourLines[i].colour = colourFromLine(lines[i + 1], kColourLines[i].fallback);
      }
      return;
    }
    // A file that was just written and still cannot be read would ask for a key for ever.
    if (rewritten) {
      throw std::runtime_error("cannot read " + std::string(kConfigFileName) + " back");
    }
    console.clearScreen();
    console.writeLine(kMissingMessage);
    writeDefaultSettings(settings);
    console.waitForKey();
  }
}

void writeDefaultSettings(const Settings& settings) {
  std::array<std::string, kLineCount> lines{settings.defaultVoiceFile};
  for (std::size_t i = 0; i < kColourLines.size(); ++i) {
    lines[i + 1] = printedNumber(kColourLines[i].fallback);
  }
  writeLines(lines);
}

void writeSettings(std::string_view fileName, double nameColour, double numberColour,
                   double borderColour) {
  writeLines({std::string(fileName), numberText(nameColour), numberText(numberColour),
              numberText(borderColour)});
}

}  // namespace zem
