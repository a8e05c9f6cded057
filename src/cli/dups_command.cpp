/*
 * Lists groups of equal voices, or of near-copies when --near is given. Both ways stream: the
 * catalogue hands over voices during the search, the rows of up to 512 groups wait, and a pass
 * looks up their marks together, drops the groups the filter rejects and gives the rest to the
 * writer. Errors met inside the stream are kept in local variables and turned into an exit status
 * once writeVoiceRows has returned.
 */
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
  // Set only when --near is given; runDups chooses the search by whether it holds a value, and
  // runNearDups reads it without checking.
  std::optional<int> near;
  std::string category;
  std::string in;
  RowForm form = RowForm::Table;
  MarkFilterOptions marks;
};

// The groups of near-copies, each member with its difference from its group's leader, each
// group written as the search gives it. Marks: the marks of the groups at hand, a few hundred
// at a time, are looked up at once, and the groups with a member whose sound has the marks
// asked for are kept (numbered anew).
int runNearDups(const ToolContext& context, const DupsOptions& options, const MarkFilter& filter) {
  const std::optional<FindQuery> narrowing =
      narrowedQuery(context, {}, options.category, options.in);
  if (!narrowing) return kToolFailed;
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  constexpr std::size_t kGroupsAtOnce = 512;
  // These are filled in while writeVoiceRows runs the stream below, so they mean something only
  // after it has returned.
  std::optional<CatalogueError> failed;
  bool marksFailed = false;
  std::uint64_t unread = 0;
  const RowStream rows{
      true, true, true, true, [&](const RowTaker& take) {
        // voices and waiting grow in step, one row for each voice, so that addMarks can be given
        // both lists together.
        std::vector<CatalogueVoice> voices;
        std::vector<VoiceRow> waiting;
        std::vector<std::size_t> groupEnds;  // where each group's rows end
        int kept = 0;
        // Handles the groups at hand and empties the lists for the next batch. Once a lookup of
        // marks has failed, later calls write nothing and just clear the lists, so memory stays
        // bounded while the search runs to its end.
        const auto pass = [&] {
          if (!marksFailed && !addMarks(context, *catalogue, voices, waiting)) {
            marksFailed = true;
          }
          // first is where the current group's rows start, which is the end of the group before.
          // With groupEnds {2, 5}, the groups are rows 0 to 1 and 2 to 4. The step belongs to the
          // loop header so that a group passed over by continue still moves first on.
          for (std::size_t g = 0, first = 0; !marksFailed && g < groupEnds.size();
               first = groupEnds[g++]) {
            const auto begin = waiting.begin() + static_cast<std::ptrdiff_t>(first);
            const auto end = waiting.begin() + static_cast<std::ptrdiff_t>(groupEnds[g]);
            // The members differ in sound and so may differ in marks; one match keeps the whole
            // group. row.marks can be read here because addMarks has succeeded.
            if (std::none_of(begin, end, [&filter](const VoiceRow& row) {
                  return matches(*row.marks, filter);
                })) {
              continue;
            }
            // Only kept groups are counted: if the second of three is dropped, the others are
            // written as 1 and 2.
            ++kept;
            for (auto row = begin; row != end; ++row) {
              row->group = kept;
              take(*row);
            }
          }
          voices.clear();
          waiting.clear();
          groupEnds.clear();
        };
        const auto found = catalogue->nearCopies(*options.near, *narrowing,
                                                 [&](const std::vector<NearVoice>& members) {
                                                   for (const NearVoice& member : members) {
                                                     voices.push_back(member.voice);
                                                     waiting.push_back(catalogueRow(member.voice));
                                                     waiting.back().difference = member.difference;
                                                   }
                                                   // The end is noted once all members are in, and only
                                                   // then may a pass run, so a group is never split
                                                   // between two batches.
                                                   groupEnds.push_back(waiting.size());
                                                   if (groupEnds.size() == kGroupsAtOnce) pass();
                                                 });
        if (found) {
          unread = found->soundsUnread;
        } else {
          failed = found.error();
        }
        // The last batch is usually smaller than 512 and has not been passed yet. This also runs
        // after a failed search, so groups found before the failure are still written.
        if (!groupEnds.empty()) pass();
      }};
  const std::uint64_t written = writeVoiceRows(context.out, rows, options.form);
  // A failed search decides the status even when rows were written.
  if (failed) return toolFailure(context, failed->line);
  noteUnread(context, unread);
  if (marksFailed) return kToolFailed;
  return written == 0 ? kToolFoundNothing : kToolDone;
}

int runDups(const ToolContext& context, const DupsOptions& options) {
  // The filter is checked before either search, so a wrong mark option fails without opening the
  // catalogue.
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
                           // The answers are read by index: (*marks)[g] belongs to sounds[g] and
                           // so to waiting[g]. Both lists must therefore gain one entry for each
                           // new group and be cleared together.
                           const auto marks = catalogue->marksOf(sounds);
                           if (!marks) {
                             // The reason is written only for the first batch that fails.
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
                         // The group number of the previous voice. Starting at 0 relies on the
                         // query numbering its groups from something else; otherwise the first
                         // voice would find no group to join.
                         std::uint64_t last = 0;
                         const auto groups = catalogue->duplicates(
                             sameness, [&](std::uint64_t group, const CatalogueVoice& voice) {
                               if (group != last) {
                                 // The test comes when a new group starts, before its entry is
                                 // made: group 513 sends off the 512 complete ones. Testing after
                                 // each voice could send off a group with members still to come.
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
