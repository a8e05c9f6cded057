#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zem {

/// The Unicode character that code page 437 shows for a byte (0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t byte);

/// The code page 437 byte that shows a Unicode character, if there is one.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

/// A code page 437 text as UTF-8, for handing typed file names to the file system.
std::string cp437ToUtf8(std::string_view text);

/// A UTF-8 text as code page 437 bytes; characters without a byte become '?'.
std::string utf8ToCp437(std::string_view text);

/// A plain ASCII stand-in for a byte, for terminals that cannot show code page 437.
char asciiStandIn(std::uint8_t byte);

}  // namespace zem
