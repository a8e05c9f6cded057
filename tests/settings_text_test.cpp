#include "config/settings_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zem {
namespace {

using namespace std::string_literals;

struct WrittenBackCase {
  const char* what;
  std::string text;
  double nameColour;
};

// Colours read from a file and written again as the editor writes them read back the same,
// also when a line holds more digits than a typed number keeps.
TEST(SettingsText, ColoursReadBackAsWritten) {
  const WrittenBackCase cases[] = {
      {"whole", "A.A1V\r\n 7\r\n 12\r\n 1\r\n", 7},
      {"a half", "A.A1V\r\n 2.5\r\n 12\r\n 1\r\n", 2.5},
      {"more digits than single precision", "A.A1V\r\n 2.00000001\r\n 7\r\n 3\r\n", 2},
      // As the fuzzer found it: lines ended by a lone carriage return or line feed.
      {"more digits, odd line ends",
       "\xf9\xfb\r"
       "0.2655555555555555555555555\0\0\0\n\n!(\0\0\x8a\0\n\n\n\0\0"s,
       static_cast<float>(0.2655555555555555555555555)},
      {"a tenth", "A.A1V\r\n 0.1\r\n 7\r\n 3\r\n", static_cast<float>(0.1)},
  };
  for (const auto& c : cases) {
    Settings read;
    ASSERT_TRUE(readSettingsText(c.text, read)) << c.what;
    EXPECT_EQ(read.nameColour, c.nameColour) << c.what;
    Settings again{"other", 9, 9, 9};
    ASSERT_TRUE(readSettingsText(
        settingsText(read.defaultVoiceFile, read.nameColour, read.numberColour, read.borderColour),
        again))
        << c.what;
    EXPECT_EQ(again, read) << c.what;
  }
}

TEST(SettingsText, ColoursTheScreenCannotShowTakeTheDefault) {
  Settings read;
  ASSERT_TRUE(readSettingsText("A.A1V\r\n15.4999999999\r\n1e39\r\n-0.6\r\n", read));
  // 15.4999999999 is 15.5 at single precision, which rounds to 16.
  EXPECT_EQ(read.nameColour, 2);
  EXPECT_EQ(read.numberColour, 7);
  EXPECT_EQ(read.borderColour, 3);
}

}  // namespace
}  // namespace zem
