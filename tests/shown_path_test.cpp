/*
 * Checks how shownPath turns a path's bytes into text: printable UTF-8 passes unchanged, while
 * control bytes, backslashes and the bytes of malformed sequences come out as escapes.
 */
#include "text/shown_path.h"

#include <gtest/gtest.h>

#include <string>

namespace zem {
namespace {

struct ShownCase {
  // A std::string carries its length, so the row with a NUL keeps all five bytes.
  std::string bytes;
  std::string shown;
};

TEST(ShownPath, EscapesWhatIsNoPrintableUtf8) {
  // \x9f and the e after it are separate literals because a hex escape would take the e as another
  // digit.
  const ShownCase cases[] = {
      {"VOICES/LEAD.A1V", "VOICES/LEAD.A1V"},
      {"Gr\xc3\xbc\xc3\x9f" "e/\xe2\x82\xac.A1V", "Gr\xc3\xbc\xc3\x9f" "e/\xe2\x82\xac.A1V"},
      {"two\nlines", "two\\nlines"},
      {"tab\there", "tab\\there"},
      {"back\\slash", "back\\\\slash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", R"(surrogate \xed\xa0\x80)"},
      {"past max \xf4\x90\x80\x80", R"(past max \xf4\x90\x80\x80)"},
      {"emoji \xf0\x9f\x8e\xb9", "emoji \xf0\x9f\x8e\xb9"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(shownPath(c.bytes), c.shown) << c.shown;
}

TEST(ShownPath, NamesThatDifferStayDifferent) {
  // A real backslash-x in a name must not read like an escaped byte.
  EXPECT_NE(shownPath("\\xe9"), shownPath("\xe9"));
  EXPECT_NE(shownPath("\\n"), shownPath("\n"));
}

}  // namespace
}  // namespace zem
