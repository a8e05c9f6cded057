/*
 * Checks keyboardShortName over a table of typed names: one that fits eight characters, a dot and
 * three more comes back in upper case, and one that doesn't gives an empty optional, not a
 * shortened or repaired name.
 */
#include "images/short_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zem {
namespace {

struct Case {
  const char* typed;
  const char* written;  // nullptr: refused
};

constexpr Case kCases[] = {
    {"LEAD.A1V", "LEAD.A1V"},
    {"lead.a1v", "LEAD.A1V"},
    {"Pads2", "PADS2"},
    {"ABCDEFGH.A1V", "ABCDEFGH.A1V"},
    {"A.B", "A.B"},
    {"$%'-_@~`.!()", "$%'-_@~`.!()"},
    {"{}^#&.A1V", "{}^#&.A1V"},
    {"LEADVO~1.A1V", "LEADVO~1.A1V"},
    {"-I.A1V", "-I.A1V"},  // mtools is given "::-I.A1V": never an option
    {"ABCDEFGHI.A1V", nullptr},
    {"LEAD.A1VX", nullptr},
    {"LEAD.", nullptr},
    {".A1V", nullptr},
    {"", nullptr},
    {"A.B.C", nullptr},
    {"LEAD VOICE.A1V", nullptr},
    {"LE AD.A1V", nullptr},
    {"*.A1V", nullptr},
    {"LEAD?.A1V", nullptr},
    {"SUB/LEAD.A1V", nullptr},
    {"C:LEAD.A1V", nullptr},
    {"LEAD\\X.A1V", nullptr},
    {"\x8e"
     "RGER.A1V",
     nullptr},  // code page 437 capital A with diaeresis
    {"L\"EAD.A1V", nullptr},
    {"LEAD+.A1V", nullptr},
    {"LEAD=,;[].A1V", nullptr},
};

TEST(KeyboardShortName, UpperCaseEightDotThreeOrNothing) {
  for (const Case& c : kCases) {
    const std::optional<std::string> name = keyboardShortName(c.typed);
    if (c.written == nullptr) {
      EXPECT_FALSE(name) << c.typed << " gave " << name.value_or("");
    } else {
      // Both sides are optionals, so a name refused by mistake fails the comparison instead of
      // being dereferenced while empty.
      EXPECT_EQ(name, std::optional<std::string>(c.written)) << c.typed;
    }
  }
}

TEST(KeyboardShortName, NulByteRefused) {
  // The length of 9 counts LE, the NUL and AD.A1V; without it the string would end after LE.
  EXPECT_FALSE(keyboardShortName(std::string("LE\0AD.A1V", 9)));
}

}  // namespace
}  // namespace zem
