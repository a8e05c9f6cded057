#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

/// The Unicode character that code page 437 shows for a byte (0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t byte);

/// The code page 437 byte that shows a Unicode character, if there is one.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

/// A code page 437 text as UTF-8, for handing typed file names to the file system.
std::string cp437ToUtf8(std::string_view text);

/// Each byte as the glyph code page 437 shows for it, as UTF-8: unlike cp437ToUtf8, the bytes
/// below 32 and 127 show as their glyphs too (0 as a blank), so that the text prints as the
/// keyboard's screen shows it, with no control character in it.
std::string cp437Glyphs(std::string_view bytes);

/// One character of a name as code page 437 shows it: its byte, and whether that byte is a '?'
/// standing in for a byte that is not UTF-8 or for a character without a byte.
struct ShownCharacter {
  char byte;
  bool standIn;
  bool operator==(const ShownCharacter&) const = default;
};

/// A name as the file system holds it (UTF-8 where it is valid), character by character as
/// it is shown: each byte that is not UTF-8 is one stand-in, the rest of the name stays.
std::vector<ShownCharacter> shownCharacters(std::string_view utf8);

/// A UTF-8 text as code page 437 bytes; characters without a byte, and each byte that is not
/// UTF-8, become '?'.
std::string utf8ToCp437(std::string_view text);

/// Appends a Unicode character (up to U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t ch);

/// The characters of a UTF-8 text: its bytes that begin one.
std::size_t utf8CharacterCount(std::string_view text);

/// The length in bytes of the whole, valid UTF-8 character the text starts with (overlong forms,
/// surrogates and values past U+10FFFF are not valid); 0 when it starts with none.
std::size_t utf8CharacterLength(std::string_view text);

/// A plain ASCII stand-in for a byte, for terminals that cannot show code page 437.
char asciiStandIn(std::uint8_t byte);

}  // namespace zem
