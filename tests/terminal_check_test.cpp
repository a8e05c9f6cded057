/*
 * Checks from one table the line that explains why a terminal is refused, or its absence where the
 * terminal is usable. An empty type is refused even when the description is usable, and the two
 * kinds that cannot place the cursor share one wording.
 */
#include "console/terminal_check.h"

#include <gtest/gtest.h>

namespace zem {
namespace {

TEST(TerminalCheckTest, RefusalLines) {
  struct Case {
    const char* type;
    TerminalDescription description;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"xterm-256color", TerminalDescription::Usable, std::nullopt},
      {"", TerminalDescription::Usable, "the terminal type is not set (TERM)"},
      {"", TerminalDescription::Unknown, "the terminal type is not set (TERM)"},
      {"xyz", TerminalDescription::Unknown, "unknown terminal type 'xyz'"},
      {"dumb", TerminalDescription::NoCursorAddressing,
       "the terminal type 'dumb' cannot place the cursor"},
      {"tty33", TerminalDescription::HardCopy, "the terminal type 'tty33' cannot place the cursor"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalRefusal(c.type, c.description), c.refusal) << c.type;
  }
}

}  // namespace
}  // namespace zem
