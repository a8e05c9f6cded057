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
void writeSettingsFile(std::string_view text, const FileLayer& files) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  if (const std::error_code error =
          replaceTypedFile(kConfigFileName, bytes, files, LinkRule::Refuse)) {
    throw std::system_error(error, "cannot write " + std::string(kConfigFileName));
  }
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

void writeDefaultSettings(const Settings& settings, const FileLayer& files) {
  writeSettingsFile(defaultSettingsText(settings.defaultVoiceFile), files);
}

void writeSettings(std::string_view fileName, double nameColour, double numberColour,
                   double borderColour, const FileLayer& files) {
  writeSettingsFile(settingsText(fileName, nameColour, numberColour, borderColour), files);
}

}  // namespace zem
