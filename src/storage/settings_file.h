#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace zem {

/// The text of the configuration file (found without regard to case); nothing when it is
/// missing or cannot be read.
std::optional<std::string> readSettingsFile();

/// Creates the configuration file from the settings' default voice file and the colours 2, 7
/// and 3; throws std::runtime_error when it cannot be written.
void writeDefaultSettings(const Settings& settings);

/// Creates the configuration file from a voice file name and three colours written as number
/// text; throws std::runtime_error when it cannot be written.
void writeSettings(std::string_view fileName, double nameColour, double numberColour,
                   double borderColour);

}  // namespace zem
