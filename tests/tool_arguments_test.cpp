/*
 * Checks how many edits are counted between two words, and when a mistyped word is near enough to
 * one of a list of names to be matched to it.
 */
#include "cli/tool_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zem {
namespace {

// The pair abc / ca expects 3, although dropping b and then swapping a and c would make 2: letters
// that were swapped may not have been edited between.
TEST(ToolArguments, EditDistanceCountsInsertionsDeletionsChangesAndSwaps) {
  const struct {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"find", "find", 0},      {"fnid", "find", 1},    {"dpus", "dups", 1},
      {"lst", "list", 1},       {"--jsn", "--json", 1}, {"", "scan", 4},
      {"kitten", "sitting", 3}, {"ab", "ba", 1},        {"abc", "ca", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(editDistance(c.a, c.b), c.distance);
    // Insertions one way are deletions the other, so the order of the words must not matter.
    EXPECT_EQ(editDistance(c.b, c.a), c.distance);
  }
}

TEST(ToolArguments, ClosestNameOnlyWhenClose) {
  const std::vector<std::string> names = {"scan", "find", "dups", "list", "build"};
  EXPECT_EQ(closestName("fnid", names), "find");
  EXPECT_EQ(closestName("biuld", names), "build");
  EXPECT_EQ(closestName("dup", names), "dups");
  // Too far, or too short for two edits to say anything.
  EXPECT_EQ(closestName("frobnicate", names), std::nullopt);
  EXPECT_EQ(closestName("xy", names), std::nullopt);
  EXPECT_EQ(closestName("", names), std::nullopt);
}

}  // namespace
}  // namespace zem
