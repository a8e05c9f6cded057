#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "config/settings.h"
#include "system/file_layer.h"

namespace zem {

/// The text of the configuration file (found without regard to case); nothing when it is
/// missing or cannot be read.
std::optional<std::string> readSettingsFile();

/// Puts a configuration file from the settings' default voice file and the colours 2, 7 and 3
/// in place of the old one, which stays as it was when that fails; the error then. A symbolic
/// link is not written through.
std::error_code writeDefaultSettings(const Settings& settings,
                                     const FileLayer& files = FileLayer::system());

/// Puts a configuration file from a voice file name and three colours written as number text
/// in place of the old one, as writeDefaultSettings does and with its errors.
std::error_code writeSettings(std::string_view fileName, double nameColour, double numberColour,
                              double borderColour, const FileLayer& files = FileLayer::system());

}  // namespace zem
