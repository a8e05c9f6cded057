#include "cli/dups_command.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <vector>

#include "cli/catalogue_rows.h"

namespace zem {
namespace {

struct DupsOptions {
  bool sound = false;
  RowForm form = RowForm::Table;
};

int runDups(const ToolContext& context, const DupsOptions& options) {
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
  CLI::App* dups = program.add_subcommand(
      "dups", "groups of equal voices in the catalogue");
  dups->add_flag("--sound", options->sound,
                 "the same sound counts as equal, whatever the name");
  addRowFormOptions(*dups, options->form);
  return {dups, [&context, options] { return runDups(context, *options); }};
}

}  // namespace zem
