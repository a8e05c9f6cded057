#include "storage/settings_file.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "config/settings_text.h"
#include "library/voice_file_format.h"
#include "system/file_bytes.h"
#include "system/file_lookup.h"
#include "system/safe_write.h"

namespace zem {
namespace {

// The file is replaced as a voice file is, so that a full disk or a crash never leaves it
// empty. An existing file is replaced under the name it has, so that a folder never ends up
// holding two configuration files that differ only in case. It is written at start-up in
// whatever folder the program runs in, so a symbolic link in its place is not written
// through: the link is refused and stays as it is.
std::error_code writeSettingsFile(std::string_view text, const FileLayer& files) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  return replaceTypedFile(kConfigFileName, bytes, files, LinkRule::Refuse);
}

}  // namespace

std::optional<std::string> readSettingsFile() {
  const std::filesystem::path path =
      findExistingFile(kConfigFileName).value_or(std::filesystem::path(kConfigFileName));
  // Four short lines; a file the size of a floppy disk is not one of ours.
  const FileBytes file = readWholeFile(path, kLargestFileSize);
  if (file.status != FileBytes::Status::Read) return std::nullopt;
  return std::string(file.bytes.begin(), file.bytes.end());
}

std::error_code writeDefaultSettings(const Settings& settings, const FileLayer& files) {
  return writeSettingsFile(defaultSettingsText(settings.defaultVoiceFile), files);
}

std::error_code writeSettings(std::string_view fileName, double nameColour, double numberColour,
                              double borderColour, const FileLayer& files) {
  return writeSettingsFile(settingsText(fileName, nameColour, numberColour, borderColour), files);
}

}  // namespace zem
