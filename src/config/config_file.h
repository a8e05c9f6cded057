#pragma once

#include <string_view>

#include "config/settings.h"

namespace zem {

class Console;

/// The configuration file both programs use, in the folder they run in.
inline constexpr std::string_view kConfigFileName = "ZEMBRAVA.ACF";

/// Fills the settings from the configuration file. When it is missing, unreadable or short,
/// says so on a cleared screen, writes a default file, waits for a key and reads that.
/// Throws std::runtime_error when no file can be written.
void readSettings(Settings& settings, Console& console);

/// Creates the configuration file from the settings' default voice file and the colours 2, 7
/// and 3; throws std::runtime_error when it cannot be written.
void writeDefaultSettings(const Settings& settings);

/// Creates the configuration file from a voice file name and three colours written as number
/// text; throws std::runtime_error when it cannot be written.
void writeSettings(std::string_view fileName, double nameColour, double numberColour,
                   double borderColour);

}  // namespace zem
