/*
 * Checks how typed answers are read as text or numbers, and how numbers and lines are laid out for
 * the screen. Most tests run a table of inputs with their expected results and print the input of
 * a row that fails. The last test joins both halves: what numberText writes, parseNumberAnswer
 * must read back.
 */
#include "text/answer_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/text_forms.h"

namespace zem {
namespace {

// An answer of nullopt means the typed text is refused, which differs from an accepted empty text.
struct TextCase {
  const char* typed;
  std::optional<std::string> answer;
};

TEST(AnswerRules, TextAnswers) {
  // Blanks go at both ends but tabs only at the front, so "word\t" keeps its tab. A comma is
  // refused unless a quote opens the text, and after a closing quote only blanks may follow.
  const TextCase cases[] = {
      {"  word  ", "word"},
      {"\t\tword", "word"},
      {"", ""},
      {"two words", "two words"},
      {"a,b", std::nullopt},
      {"\"a, b \"", "a, b "},
      {"\"open quote, kept", "open quote, kept"},
      {"\"quoted\"   ", "quoted"},
      {"\"quoted\" x", std::nullopt},
      {"word\t", "word\t"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTextAnswer(c.typed), c.answer) << c.typed;
}

struct NumberCase {
  const char* typed;
  std::optional<float> value;
};

TEST(AnswerRules, NumberAnswers) {
  // An empty answer counts as 0, while a lone sign or anything left over after the number is
  // refused. 1e39 is refused because a float ends near 3.4e38.
  const NumberCase cases[] = {
      {"", 0.0f},
      {"  7  ", 7.0f},
      {"2.5", 2.5f},
      {"-3", -3.0f},
      {"+4", 4.0f},
      {".5", 0.5f},
      {"1e2", 100.0f},
      {"1.5E-1", 0.15f},
      {"12abc", std::nullopt},
      {"1,2", std::nullopt},
      {"x", std::nullopt},
      {"1 2", std::nullopt},
      {"-", std::nullopt},
      {"1e39", std::nullopt},
      {"19.4", 19.4f},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumberAnswer(c.typed), c.value) << c.typed;
}

TEST(AnswerRules, LeadingNumberTakesTheLongestNumberAtTheStart) {
  EXPECT_EQ(leadingNumber(" 12 "), 12.0);
  EXPECT_EQ(leadingNumber("  2.5xyz"), 2.5);
  EXPECT_EQ(leadingNumber("letters"), 0.0);
  // An exponent mark without digits is not part of the number, so the 3 before it stands.
  EXPECT_EQ(leadingNumber("3e"), 3.0);
  EXPECT_EQ(leadingNumber(""), 0.0);
}

TEST(AnswerRules, HalvesRoundToTheEvenNeighbour) {
  EXPECT_EQ(roundHalfEven(7.5), 8);
  EXPECT_EQ(roundHalfEven(0.5), 0);
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
  EXPECT_EQ(roundHalfEven(-0.4), 0);
  EXPECT_EQ(roundHalfEven(-1.5), -2);
  EXPECT_EQ(roundHalfEven(16.5), 16);
}

TEST(AnswerRules, NumberForms) {
  EXPECT_EQ(numberText(5), " 5");
  EXPECT_EQ(numberText(12), " 12");
  EXPECT_EQ(numberText(-1), "-1");
  EXPECT_EQ(numberText(2.5f), " 2.5");
  // 19.4f widens to a double slightly below 19.4; the short form still comes out because
  // numberText compares in single precision.
  EXPECT_EQ(numberText(19.4f), " 19.4");
  EXPECT_EQ(printedNumber(5), " 5 ");
  EXPECT_EQ(printedNumber(20), " 20 ");
}

TEST(AnswerRules, CentreColumns) {
  // The column is 40 less half the length, a half going to the even side: length 15 gives 32.5 and
  // so 32, length 13 gives 33.5 and so 34.
  const std::pair<int, int> lengthToColumn[] = {{28, 26}, {18, 31}, {15, 32}, {13, 34}, {3, 38},
                                                {5, 38},  {1, 40},  {0, 40},  {64, 8},  {38, 21}};
  for (auto [length, column] : lengthToColumn) {
    EXPECT_EQ(centreColumn(std::string(static_cast<std::size_t>(length), 'x')), column) << length;
  }
}

TEST(AnswerRules, WrappedLinesBreakAfterASlashOrAtABlank) {
  // At width 10 the later break wins: in "kept at /home/someone/x" the slash at index 8 beats the
  // blank at 7. In "abcdefghij klm" the blank at index 10 lies just past a full row and is
  // dropped.
  const struct {
    std::string_view text;
    std::vector<std::string> lines;
  } cases[] = {
      {"fits in ten", {"fits in", "ten"}},
      {"abcdefghij", {"abcdefghij"}},
      {"kept at /home/someone/x", {"kept at /", "home/", "someone/x"}},
      {"ab/cdefghij/kl", {"ab/", "cdefghij/", "kl"}},
      {"a/b c/defghijk", {"a/b c/", "defghijk"}},
      {"abcdefghij klm", {"abcdefghij", "klm"}},
      {"abcdefghijklmnopqrstuvwxyz", {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrappedLines(c.text, 10), c.lines) << c.text;
}

TEST(AnswerRules, UpperCaseChangesOnlyAToZ) {
  EXPECT_EQ(upperCase("abz{\x82"
                      "Q1"),
            "ABZ{\x82"
            "Q1");
}

// Every accepted number reads back from its number text, as the colours the configuration
// editor writes are read back by the librarian. The largest single-precision number is written
// in its shortest form, which lies a hair above it and rounds to it.
TEST(AnswerRules, LargestNumberReadsBackFromItsNumberText) {
  const float largest = std::numeric_limits<float>::max();
  ASSERT_EQ(parseNumberAnswer("3.4028234e38"), std::optional(largest));
  // The half-way point is near 3.40282357e38, so this eight-digit form still rounds down to the
  // largest float.
  EXPECT_EQ(numberText(largest), " 3.4028235E+38");
  EXPECT_EQ(parseNumberAnswer(numberText(largest)), std::optional(largest));
  EXPECT_EQ(parseNumberAnswer("-3.4028235E+38"), std::optional(-largest));
  // Past the half-way point to the next power the value no longer fits and is refused.
  EXPECT_EQ(parseNumberAnswer("3.4028236e38"), std::nullopt);
}

}  // namespace
}  // namespace zem
