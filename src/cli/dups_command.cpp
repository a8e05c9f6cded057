#include "cli/dups_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/near_copies.h"
#include "cli/catalogue_rows.h"

namespace zem {
namespace {

struct DupsOptions {
  bool sound = false;
  std::optional<int> near;
  std::string category;
  std::string in;
  RowForm form = RowForm::Table;
};

// The groups of near-copies, each member with its difference from its group's leader.
int runNearDups(const ToolContext& context, const DupsOptions& options) {
  const std::optional<FindQuery> narrowing =
      narrowedQuery(context, {}, options.category, options.in);
  if (!narrowing) return kToolFailed;
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto found = catalogue->nearCopies(*options.near, *narrowing);
  if (!found) return toolFailure(context, found.error().line);
  if (found->groups.empty()) return kToolFoundNothing;
  std::vector<VoiceRow> rows;
  for (std::size_t g = 0; g < found->groups.size(); ++g) {
    for (const NearVoice& member : found->groups[g]) {
      rows.push_back(catalogueRow(member.voice));
      rows.back().group = static_cast<int>(g) + 1;
      rows.back().difference = member.difference;
    }
  }
  writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
}

int runDups(const ToolContext& context, const DupsOptions& options) {
  if (options.near) return runNearDups(context, options);
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto groups = catalogue->duplicates(options.sound ? Sameness::Sound : Sameness::Voice);
  if (!groups) return toolFailure(context, groups.error().line);
  if (groups->empty()) return kToolFoundNothing;
  std::vector<VoiceRow> rows;
  for (std::size_t g = 0; g < groups->size(); ++g) {
    for (const CatalogueVoice& voice : (*groups)[g].voices) {
      rows.push_back(catalogueRow(voice));
      rows.back().group = static_cast<int>(g) + 1;
    }
  }
  writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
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
  addRowFormOptions(*dups, options->form);
  return {dups, [&context, options] { return runDups(context, *options); }};
}

}  // namespace zem
