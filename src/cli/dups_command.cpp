#include "cli/dups_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/near_copies.h"
#include "cli/catalogue_rows.h"
#include "cli/mark_options.h"

namespace zem {
namespace {

struct DupsOptions {
  bool sound = false;
  std::optional<int> near;
  std::string category;
  std::string in;
  RowForm form = RowForm::Table;
  MarkFilterOptions marks;
};

// The groups of near-copies, each member with its difference from its group's leader.
int runNearDups(const ToolContext& context, const DupsOptions& options, const MarkFilter& filter) {
  const std::optional<FindQuery> narrowing =
      narrowedQuery(context, {}, options.category, options.in);
  if (!narrowing) return kToolFailed;
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto found = catalogue->nearCopies(*options.near, *narrowing);
  if (!found) return toolFailure(context, found.error().line);
  noteUnread(context, found->soundsUnread);
  // Marks: the groups with a member whose sound has the marks asked for.
  std::vector<CatalogueVoice> voices;
  for (const std::vector<NearVoice>& members : found->groups) {
    for (const NearVoice& member : members) voices.push_back(member.voice);
  }
  std::vector<VoiceRow> all;
  all.reserve(voices.size());
  for (const CatalogueVoice& voice : voices) all.push_back(catalogueRow(voice));
  if (!addMarks(context, *catalogue, voices, all)) return kToolFailed;
  std::vector<VoiceRow> rows;
  int group = 0;
  std::size_t first = 0;
  for (const std::vector<NearVoice>& members : found->groups) {
    const auto begin = all.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = begin + static_cast<std::ptrdiff_t>(members.size());
    first += members.size();
    if (std::none_of(begin, end,
                     [&filter](const VoiceRow& row) { return matches(*row.marks, filter); })) {
      continue;
    }
    ++group;
    for (std::size_t m = 0; m < members.size(); ++m) {
      rows.push_back(*(begin + static_cast<std::ptrdiff_t>(m)));
      rows.back().group = group;
      rows.back().difference = members[m].difference;
    }
  }
  if (rows.empty()) return kToolFoundNothing;
  writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
}

int runDups(const ToolContext& context, const DupsOptions& options) {
  const std::optional<MarkFilter> filter = markFilter(context, options.marks);
  if (!filter) return kToolFailed;
  if (options.near) return runNearDups(context, options, *filter);
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const Sameness sameness = options.sound ? Sameness::Sound : Sameness::Voice;
  // Each group is written as the query gives it, a few hundred at a time: the voices of a group
  // are of one sound, so the group's marks are its first voice's, looked up for the groups at
  // hand at once, which the filter then keeps or passes over (the groups kept numbered anew).
  constexpr std::size_t kGroupsAtOnce = 512;
  std::optional<CatalogueError> failed;
  bool marksFailed = false;
  const RowStream rows{true, true, false, true, [&](const RowTaker& take) {
                         std::vector<std::vector<VoiceRow>> waiting;
                         std::vector<std::uint64_t> sounds;
                         int kept = 0;
                         const auto pass = [&] {
                           const auto marks = catalogue->marksOf(sounds);
                           if (!marks) {
                             if (!marksFailed) toolFailure(context, marks.error().line);
                             marksFailed = true;
                           }
                           for (std::size_t g = 0; marks && g < waiting.size(); ++g) {
                             if (!matches((*marks)[g], *filter)) continue;
                             ++kept;
                             for (VoiceRow& row : waiting[g]) {
                               row.group = kept;
                               row.marks = (*marks)[g];
                               take(row);
                             }
                           }
                           waiting.clear();
                           sounds.clear();
                         };
                         std::uint64_t last = 0;
                         const auto groups = catalogue->duplicates(
                             sameness, [&](std::uint64_t group, const CatalogueVoice& voice) {
                               if (group != last) {
                                 if (waiting.size() == kGroupsAtOnce) pass();
                                 waiting.emplace_back();
                                 sounds.push_back(voice.soundHash);
                                 last = group;
                               }
                               waiting.back().push_back(catalogueRow(voice));
                             });
                         if (!groups) failed = groups.error();
                         if (!waiting.empty()) pass();
                       }};
  const std::uint64_t written = writeVoiceRows(context.out, rows, options.form);
  if (failed) return toolFailure(context, failed->line);
  if (marksFailed) return kToolFailed;
  return written == 0 ? kToolFoundNothing : kToolDone;
}

}  // namespace

ToolCommand addDupsCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<DupsOptions>();
  CLI::App* dups = program.add_subcommand("dups", "groups of equal voices, or of near-copies");
  dups->footer(
      "--near D groups voices whose sounds (bytes 12 to 256) differ in at most D bytes.\n"
      "Voices of equal sound count as one; in id order, a voice joins the first group\n"
      "whose leader (its first voice) is within D of it, or starts a group of its own.\n"
      "Diff is each voice's difference from its group's leader. --category and --in\n"
      "narrow --near as they narrow find.");
  CLI::Option* sound = dups->add_flag("--sound", options->sound,
                                      "the same sound counts as equal, whatever the name");
  dups->add_option("--near", options->near, "near-copies: at most D sound bytes apart (1 to 32)")
      ->type_name("D")
      ->check(CLI::Range(1, near_copies::kMostDifference))
      ->excludes(sound);
  addNarrowingOptions(*dups, options->category, options->in);
  addMarkFilterOptions(*dups, options->marks);
  addRowFormOptions(*dups, options->form);
  return {dups, [&context, options] { return runDups(context, *options); }};
}

}  // namespace zem
