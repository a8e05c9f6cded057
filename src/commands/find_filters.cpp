/*
 * Splits the typed text at its blanks in one pass, turning filter words into fields of the query
 * and setting the other words aside. One wrong tag or category ends the pass with nothing.
 */
#include "commands/find_filters.h"

#include <string>
#include <vector>

#include "library/voice_record.h"
#include "text/cp437.h"
#include "text/text_forms.h"

namespace zem {

std::optional<FindQuery> typedFindQuery(std::string_view typed) {
  FindQuery query{cp437ToUtf8(typed), std::nullopt, {}, {}};
  std::vector<std::string_view> words;
  bool filtered = false;
  for (std::size_t start = typed.find_first_not_of(' '); start != std::string_view::npos;) {
    const std::size_t end = std::min(typed.find(' ', start), typed.size());
    const std::string_view word = typed.substr(start, end - start);
    start = typed.find_first_not_of(' ', end);
    const std::string upper = upperCase(word.substr(0, 4));
    if (upper == "TAG:") {
      std::optional<std::string> tag = tagWord(word.substr(4));
      if (!tag) return std::nullopt;
      query.marks.tags.push_back(*std::move(tag));
    } else if (upper == "FAV:" && word.size() == 4) {
      query.marks.favourite = true;
    } else if (upper == "CAT:") {
      // A later category replaces an earlier one, while tags add up.
      query.category = categoryOfCode(word.substr(4));
      if (!query.category) return std::nullopt;
    } else {
      words.push_back(word);
      continue;
    }
    filtered = true;
  }
  // "pad  tag:warm  lead" leaves "pad lead" as the name part; with no filter word, repeated blanks
  // stay as typed.
  if (filtered) {
    std::string text;
    for (const std::string_view word : words) text += (text.empty() ? "" : " ") + std::string(word);
    query.text = cp437ToUtf8(text);
  }
  return query;
}

}  // namespace zem
