// Any bytes as the text of ZEMBRAVA.ACF for the pure settings reader. Line 1 must be the voice
// file name exactly; the colours must be ones the screen can show; settings read and written
// again as the editor writes them must read back the same; and a file too short to read must
// be replaced by a default file that reads back with its name and the default colours.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings_text.h"
#include "fuzz_support.h"
#include "text/text_forms.h"

namespace zem::fuzz {
namespace {

constexpr char kEndOfFile = 26;
constexpr int kLastColour = 15;

// Settings that no line of a file leaves in place unnoticed.
const Settings kUnread{"(unread)", -1, -1, -1};

std::array<double, 3> coloursOf(const Settings& settings) {
  return {settings.nameColour, settings.numberColour, settings.borderColour};
}

// Line 1 is the text up to the first line end, unless the file ends (or holds its end
// marker) before line 1 has a character.
void checkName(std::string_view text, const Settings& read) {
  const std::string_view beforeEnd = text.substr(0, text.find(kEndOfFile));
  if (beforeEnd.empty()) return;
  if (read.defaultVoiceFile != beforeEnd.substr(0, beforeEnd.find_first_of("\r\n"))) {
    fail("line 1 is not the voice file name as it stands");
  }
}

void checkShortFile(const Settings& read) {
  Settings rewritten = kUnread;
  if (!readSettingsText(defaultSettingsText(read.defaultVoiceFile), rewritten)) {
    fail("a default file does not read back");
  }
  if (rewritten != Settings{read.defaultVoiceFile, 2, 7, 3}) {
    fail("a default file reads back as other settings");
  }
}

void checkWrittenBack(const Settings& read) {
  const std::string written =
      settingsText(read.defaultVoiceFile, read.nameColour, read.numberColour, read.borderColour);
  Settings again = kUnread;
  if (!readSettingsText(written, again)) fail("settings written do not read back");
  if (again != read) fail("settings written read back as other settings");
}

void checkSettingsText(std::string_view text) {
  Settings read;
  const bool complete = readSettingsText(text, read);
  checkName(text, read);
  if (!complete) {
    checkShortFile(read);
    return;
  }
  for (double colour : coloursOf(read)) {
    const long long shown = roundHalfEven(colour);
    if (shown < 0 || shown > kLastColour) fail("a colour the screen cannot show");
  }
  checkWrittenBack(read);
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zem::fuzz::checkSettingsText({reinterpret_cast<const char*>(data), size});
  return 0;
}
