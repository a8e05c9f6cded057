/*
 * Converts between code page 437 bytes and UTF-8, with Unicode characters as the step between. On
 * the way out a byte is looked up in the tables and its character encoded; on the way in each
 * character is decoded strictly and searched for in the upper table. One decoder settles what is
 * valid both for the length query and for the list of shown characters, and the conversion of a
 * text to bytes is that list without its flags. Bytes below 128 keep their value in text
 * conversion but become glyphs for display.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zem {
namespace {

// Glyphs of bytes 0 to 31 and 128 to 255; 32 to 126 are ASCII, 127 is the house.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The lead bytes of UTF-8 sequences longer than one byte, with the range their second byte
// must lie in, which keeps out overlong forms, surrogates and anything past U+10FFFF; the
// bytes after the second lie in 0x80 to 0xBF.
struct LeadByte {
  std::uint8_t first, last;
  std::size_t length;
  std::uint8_t secondLow, secondHigh;
};
constexpr std::array<LeadByte, 8> kLeadBytes = {{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};
constexpr std::uint8_t kContinuationLow = 0x80;
constexpr std::uint8_t kContinuationHigh = 0xBF;

/// A character and the number of bytes it took.
struct Decoded {
  char32_t ch;
  std::size_t length;
};

// The character the text starts with, when it starts with a whole, valid UTF-8 sequence.
std::optional<Decoded> decodeUtf8(std::string_view text) {
  // The text must not be empty; both callers test for that first.
  const auto lead = static_cast<std::uint8_t>(text.front());
  if (lead < 0x80) return Decoded{lead, 1};
  for (const LeadByte& form : kLeadBytes) {
    if (lead < form.first || lead > form.last) continue;
    if (text.size() < form.length) return std::nullopt;
    // The shift leaves the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. E2
    // 82 AC starts with 2, then becomes 0x82, then 0x20AC.
    char32_t ch = lead & (0x7F >> form.length);
    for (std::size_t k = 1; k < form.length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[k]);
      const std::uint8_t low = k == 1 ? form.secondLow : kContinuationLow;
      const std::uint8_t high = k == 1 ? form.secondHigh : kContinuationHigh;
      if (next < low || next > high) return std::nullopt;
      ch = (ch << 6) | (next & 0x3F);
    }
    return Decoded{ch, form.length};
  }
  // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF are in no row of the table and so begin no character.
  return std::nullopt;
}

}  // namespace

void appendUtf8(std::string& out, char32_t ch) {
  const auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (ch < 0x80) {
    put(ch);
  } else if (ch < 0x800) {
    // The top bits go into the lead byte and six into each byte after it: U+00FC becomes C3 BC.
    put(0xC0 | (ch >> 6));
    put(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    put(0xE0 | (ch >> 12));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  } else {
    put(0xF0 | (ch >> 18));
    put(0x80 | ((ch >> 12) & 0x3F));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  }
}

std::size_t utf8CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes have the form 10xxxxxx and are skipped; nothing is validated, so a lead
    // byte without its continuation still counts as one.
    return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  }));
}

std::size_t utf8CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::optional<Decoded> decoded = decodeUtf8(text);
  return decoded ? decoded->length : 0;
}

char32_t cp437ToUnicode(std::uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  if (byte == 127) return 0x2302;
  return kHigh[byte - 128];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<std::uint8_t>(ch);
  // Only the upper half is searched, so the glyphs of bytes 0 to 31 and 127 have no byte here:
  // U+263A gives nothing.
  for (int b = 128; b < 256; ++b) {
    if (kHigh[b - 128] == ch) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Control characters and byte 127 pass unchanged rather than as glyphs, so that utf8ToCp437
    // gives the same bytes back.
    appendUtf8(out, byte < 128 ? char32_t{byte} : cp437ToUnicode(byte));
  }
  return out;
}

std::string cp437Glyphs(std::string_view bytes) {
  std::string out;
  for (char c : bytes) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::vector<ShownCharacter> shownCharacters(std::string_view utf8) {
  std::vector<ShownCharacter> shown;
  while (!utf8.empty()) {
    const std::optional<Decoded> decoded = decodeUtf8(utf8);
    if (!decoded) {
      shown.push_back({'?', true});
      utf8.remove_prefix(1);
      continue;
    }
    const std::optional<std::uint8_t> byte =
        decoded->ch < 128 ? static_cast<std::uint8_t>(decoded->ch) : unicodeToCp437(decoded->ch);
    shown.push_back({static_cast<char>(byte.value_or('?')), !byte});
    utf8.remove_prefix(decoded->length);
  }
  return shown;
}

std::string utf8ToCp437(std::string_view text) {
  std::string out;
  for (const ShownCharacter& shown : shownCharacters(text)) out += shown.byte;
  return out;
}

char asciiStandIn(std::uint8_t byte) {
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  if (byte >= 176 && byte <= 178) return '#';                   // shades
  if (byte == 219 || (byte >= 220 && byte <= 223)) return '#';  // blocks
  if (byte == 179 || byte == 186) return '|';
  if (byte == 196 || byte == 205) return '-';
  // The order matters: 186, 196 and 205 lie in this range too and have been answered above.
  if (byte > 179 && byte < 219) return '+';  // the other box-drawing pieces
  if (byte == 0) return ' ';
  return '.';
}

}  // namespace zem
