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
  const Sameness sameness = options.sound ? Sameness::Sound : Sameness::Voice;
  // Each row is written as the query gives it.
  std::optional<CatalogueError> failed;
  const RowStream rows{true, true, [&](const RowTaker& take) {
                         const auto groups = catalogue->duplicates(
                             sameness, [&](std::uint64_t group, const CatalogueVoice& voice) {
                               VoiceRow row = catalogueRow(voice);
                               row.group = static_cast<int>(group);
                               take(row);
                             });
                         if (!groups) failed = groups.error();
                       }};
  const std::uint64_t written = writeVoiceRows(context.out, rows, options.form);
  if (failed) return toolFailure(context, failed->line);
  return written == 0 ? kToolFoundNothing : kToolDone;
}

}  // namespace

ToolCommand addDupsCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<DupsOptions>();
  CLI::App* dups = program.add_subcommand("dups", "groups of equal voices in the catalogue");
  dups->add_flag("--sound", options->sound, "the same sound counts as equal, whatever the name");
  addRowFormOptions(*dups, options->form);
  return {dups, [&context, options] { return runDups(context, *options); }};
}

}  // namespace zem
