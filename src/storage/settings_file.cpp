#include "storage/settings_file.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

#include "config/settings_text.h"
#include "system/file_bytes.h"
#include "system/file_lookup.h"

namespace zem {
namespace {

// An existing file is replaced under the name it has, so that a folder never ends up holding
// two configuration files that differ only in case.
std::filesystem::path configFilePath() {
  return findExistingFile(kConfigFileName).value_or(std::filesystem::path(kConfigFileName));
}

void writeSettingsFile(std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  if (const std::error_code error = writeWholeFile(configFilePath(), bytes)) {
    throw std::runtime_error("cannot write " + std::string(kConfigFileName) + ": " +
                             error.message());
  }
}

}  // namespace

std::optional<std::string> readSettingsFile() {
  const FileBytes file = readWholeFile(configFilePath());
  if (file.status != FileBytes::Status::Read) return std::nullopt;
  return std::string(file.bytes.begin(), file.bytes.end());
}

void writeDefaultSettings(const Settings& settings) {
  writeSettingsFile(defaultSettingsText(settings.defaultVoiceFile));
}

void writeSettings(std::string_view fileName, double nameColour, double numberColour,
                   double borderColour) {
  writeSettingsFile(settingsText(fileName, nameColour, numberColour, borderColour));
}

}  // namespace zem
