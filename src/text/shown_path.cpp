/*
 * Writes a file name's bytes as one line of text in one pass: a valid UTF-8 character is copied
 * whole, other bytes go through the escaping rules one at a time.
 */
#include "text/shown_path.h"

#include <cstddef>
#include <cstdint>

#include "text/cp437.h"

namespace zem {
namespace {

void appendEscaped(std::string& shown, std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 0x0F];
}

}  // namespace

std::string shownPath(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte >= 0x80) {
      // A length of 0 escapes just this byte, so a valid character right behind a stray one is
      // still found.
      if (const std::size_t length = utf8CharacterLength(bytes.substr(at))) {
        shown.append(bytes.substr(at, length));
        at += length;
      } else {
        appendEscaped(shown, byte);
        ++at;
      }
      continue;
    }
    // Doubled so that a backslash followed by n and a real line end show differently.
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      appendEscaped(shown, byte);
    } else {
      shown += static_cast<char>(byte);
    }
    ++at;
  }
  return shown;
}

}  // namespace zem
