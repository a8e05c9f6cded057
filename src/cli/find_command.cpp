#include "cli/find_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "cli/catalogue_rows.h"

namespace zem {
namespace {

struct FindOptions {
  std::string text;
  std::string category;
  std::string in;
  RowForm form = RowForm::Table;
};

int runFind(const ToolContext& context, const FindOptions& options) {
  const std::optional<FindQuery> query =
      narrowedQuery(context, options.text, options.category, options.in);
  if (!query) return kToolFailed;
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  // Each row is written as the query gives it.
  std::optional<CatalogueError> failed;
  const RowStream rows{true, false, false, [&](const RowTaker& take) {
                         const auto found = catalogue->find(
                             *query,
                             [&](const CatalogueVoice& voice) { take(catalogueRow(voice)); });
                         if (!found) failed = found.error();
                       }};
  const std::uint64_t written = writeVoiceRows(context.out, rows, options.form);
  if (failed) return toolFailure(context, failed->line);
  return written == 0 ? kToolFoundNothing : kToolDone;
}

}  // namespace

ToolCommand addFindCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<FindOptions>();
  CLI::App* find = program.add_subcommand("find", "the voices whose name holds TEXT, in any case");
  find->add_option("TEXT", options->text, "a piece of the name (\"\" for every voice)")->required();
  addNarrowingOptions(*find, options->category, options->in);
  addRowFormOptions(*find, options->form);
  return {find, [&context, options] { return runFind(context, *options); }};
}

}  // namespace zem
