#include "cli/dups_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "cli/catalogue_rows.h"
#include "cli/mark_options.h"

namespace zem {
namespace {

struct DupsOptions {
  bool sound = false;
  RowForm form = RowForm::Table;
  MarkFilterOptions marks;
};

int runDups(const ToolContext& context, const DupsOptions& options) {
  const std::optional<MarkFilter> filter = markFilter(context, options.marks);
  if (!filter) return kToolFailed;
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto groups = catalogue->duplicates(options.sound ? Sameness::Sound : Sameness::Voice);
  if (!groups) return toolFailure(context, groups.error().line);
  // The voices of a group are of one sound, so the group's marks are its first voice's.
  std::vector<std::uint64_t> sounds;
  sounds.reserve(groups->size());
  for (const DuplicateGroup& found : *groups) sounds.push_back(found.voices.front().soundHash);
  const auto marks = catalogue->marksOf(sounds);
  if (!marks) return toolFailure(context, marks.error().line);
  std::vector<VoiceRow> rows;
  int group = 0;
  for (std::size_t g = 0; g < groups->size(); ++g) {
    if (!matches((*marks)[g], *filter)) continue;
    ++group;
    for (const CatalogueVoice& voice : (*groups)[g].voices) {
      rows.push_back(catalogueRow(voice));
      rows.back().group = group;
      rows.back().marks = (*marks)[g];
    }
  }
  if (rows.empty()) return kToolFoundNothing;
  writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
}

}  // namespace

ToolCommand addDupsCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<DupsOptions>();
  CLI::App* dups = program.add_subcommand(
      "dups", "groups of equal voices in the catalogue");
  dups->add_flag("--sound", options->sound,
                 "the same sound counts as equal, whatever the name");
  addMarkFilterOptions(*dups, options->marks);
  addRowFormOptions(*dups, options->form);
  return {dups, [&context, options] { return runDups(context, *options); }};
}

}  // namespace zem
