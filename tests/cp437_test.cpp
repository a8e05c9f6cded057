/*
 * Pins down how file names travel between disk and screen: UTF-8 bytes become code page 437 text
 * for display, and a name typed from that display is matched back to the bytes on disk. The first
 * test compares the text with the flags of the shown characters, since a question mark alone can't
 * tell a real one from a replaced byte. The last test relies on the same rule in reverse.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "text/name_match.h"

namespace zem {
namespace {

struct ShownCase {
  const char* what;
  std::string onDisk;
  std::string shown;
  std::size_t standIns;
};

TEST(ShownNames, EachByteThatIsNotUtf8IsOneStandInAndTheRestStays) {
  const ShownCase cases[] = {
      {"plain", "BANK.A1V", "BANK.A1V", 0},
      {"a real question mark", "WHAT?.A1V", "WHAT?.A1V", 0},
      {"e acute in UTF-8", "caf\xC3\xA9.a1v", "caf\x82.a1v", 0},
      {"shade character", "\xE2\x96\x91", "\xB0", 0},
      {"e acute in Latin-1", "caf\xE9.a1v", "caf?.a1v", 1},
      {"lead byte at the end", "x\xC3", "x?", 1},
      {"lead byte before ASCII", "\xC3(x", "?(x", 1},
      {"lone continuation byte", "a\x80z", "a?z", 1},
      {"overlong slash", "\xC0\xAF", "??", 2},
      {"overlong three bytes", "\xE0\x80\xAF", "???", 3},
      {"surrogate", "\xED\xA0\x80", "???", 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????", 4},
      {"no lead byte", "\xF5\xFF", "??", 2},
      {"euro sign: valid, no byte",
       "\xE2\x82\xAC"
       "5",
       "?5", 1},
      {"four-byte character", "\xF0\x9F\x8E\xB9!", "?!", 1},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8ToCp437(c.onDisk), c.shown);
    std::size_t standIns = 0;
    // The flag adds 0 or 1. "WHAT?.A1V" sums to 0 although it shows a question mark, while
    // "\xC0\xAF" sums to 2.
    for (const ShownCharacter& shown : shownCharacters(c.onDisk)) standIns += shown.standIn;
    EXPECT_EQ(standIns, c.standIns);
  }
}

TEST(ShownNames, EveryCodePage437ByteComesBackFromItsUtf8) {
  // The counter is an int because an 8-bit type could never reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(text)), text) << byte;
  }
}

TEST(TypedNames, AQuestionMarkTypedStandsForAByteTheListingCannotShow) {
  // An unshowable byte needs its own question mark: "CAF?" fails against two such bytes, and also
  // against a plain "cafe". The euro literal is split because "\xAC5" would be read as one hex
  // escape.
  const struct {
    const char* typed;
    std::string onDisk;
    NameMatch match;
  } cases[] = {
      {"BANK.A1V", "bank.a1v", NameMatch::CaseBlind},
      {"WHAT?.A1V", "what?.a1v", NameMatch::CaseBlind},
      {"CAF\x82.A1V", "caf\xC3\xA9.a1v", NameMatch::CaseBlind},
      {"CAF?.A1V", "caf\xE9.a1v", NameMatch::StandIn},
      {"??", "\xC0\xAF", NameMatch::StandIn},
      {"?5",
       "\xE2\x82\xAC"
       "5",
       NameMatch::StandIn},
      {"CAFE.A1V", "caf\xE9.a1v", NameMatch::None},
      {"CAF?.A1V", "cafe.a1v", NameMatch::None},
      {"CAF?.A1V", "caf\xE9\xE9.a1v", NameMatch::None},
      {"BANK.A1", "bank.a1v", NameMatch::None},
  };
  for (const auto& c : cases) EXPECT_EQ(matchTypedName(c.typed, c.onDisk), c.match) << c.typed;
}

}  // namespace
}  // namespace zem
