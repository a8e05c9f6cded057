/*
 * Turns the typed mark options into a filter for catalogue searches and fills in the marks of rows
 * about to be shown. Errors are printed here, so a caller that gets nothing or false back has only
 * to return its failure status.
 */
#include "cli/mark_options.h"

#include "text/shown_path.h"

namespace zem {

void addMarkFilterOptions(CLI::App& command, MarkFilterOptions& options) {
  // Each --tag takes a single word; otherwise it would also swallow a positional argument that
  // follows it.
  command.add_option("--tag", options.tags, "only sounds with this tag (repeatable: all)")
      ->type_name("TAG")
      ->allow_extra_args(false);
  command.add_flag("--fav", options.favourite, "only voices whose sound is a favourite");
  command.add_option("--rating", options.rating, "only voices whose sound is rated at least N")
      ->type_name("N")
      ->check(CLI::Range(0, kHighestRating));
}

std::optional<std::vector<std::string>> typedTags(const ToolContext& context,
                                                  std::span<const std::string> typed,
                                                  std::string_view option) {
  std::vector<std::string> tags;
  // The first bad tag ends the whole list, so a caller never gets part of what was typed.
  for (const std::string& text : typed) {
    std::optional<std::string> tag = tagWord(text);
    if (!tag) {
      toolFailure(context, std::string(option) + " " + shownPath(text) +
                               ": a tag is 1 to 32 letters, digits, '-' and '_'");
      return std::nullopt;
    }
    tags.push_back(*std::move(tag));
  }
  return tags;
}

std::optional<MarkFilter> markFilter(const ToolContext& context, const MarkFilterOptions& options) {
  std::optional<std::vector<std::string>> tags = typedTags(context, options.tags, "--tag");
  if (!tags) return std::nullopt;
  // An absent rating stays empty, which keeps it apart from --rating 0.
  return MarkFilter{*std::move(tags), options.favourite, options.rating};
}

bool addMarks(const ToolContext& context, const Catalogue& catalogue,
              std::span<const CatalogueVoice> voices, std::span<VoiceRow> rows) {
  std::vector<std::uint64_t> hashes;
  hashes.reserve(voices.size());
  for (const CatalogueVoice& voice : voices) hashes.push_back(voice.soundHash);
  auto marks = catalogue.marksOf(hashes);
  if (!marks) {
    toolFailure(context, marks.error().line);
    return false;
  }
  // The hashes were gathered in the order of the voices, so entry k belongs to row k. There must
  // be no more rows than voices; after a failure the rows are left untouched.
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k].marks = std::move((*marks)[k]);
  return true;
}

}  // namespace zem
