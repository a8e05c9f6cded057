#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"

namespace zem {

/// The configuration file both programs use, in the folder they run in.
inline constexpr std::string_view kConfigFileName = "ZEMBRAVA.ACF";

/// Fills the settings from the text of a configuration file: the default voice file from line
/// 1 when there is one, and the colours when all four lines are there. True when they were.
bool readSettingsText(std::string_view text, Settings& settings);

/// The text of a default configuration file: the voice file, then the colours 2, 7 and 3.
std::string defaultSettingsText(std::string_view defaultVoiceFile);

/// The text of a configuration file holding a voice file name and three colours as number text.
std::string settingsText(std::string_view fileName, double nameColour, double numberColour,
                         double borderColour);

}  // namespace zem
