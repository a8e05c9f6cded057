#include "cli/find_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "cli/catalogue_rows.h"
#include "cli/mark_options.h"

namespace zem {
namespace {

struct FindOptions {
  std::string text;
  std::string category;
  std::string in;
  RowForm form = RowForm::Table;
  MarkFilterOptions marks;
};

int runFind(const ToolContext& context, const FindOptions& options) {
  std::optional<FindQuery> query =
      narrowedQuery(context, options.text, options.category, options.in);
  if (!query) return kToolFailed;
  // Marks: the filter, and the columns of every row.
  std::optional<MarkFilter> marks = markFilter(context, options.marks);
  if (!marks) return kToolFailed;
  query->marks = *std::move(marks);
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto voices = catalogue->find(*query);
  if (!voices) return toolFailure(context, voices.error().line);
  if (voices->empty()) return kToolFoundNothing;
  std::vector<VoiceRow> rows;
  rows.reserve(voices->size());
  for (const CatalogueVoice& voice : *voices) rows.push_back(catalogueRow(voice));
  if (!addMarks(context, *catalogue, *voices, rows)) return kToolFailed;
  writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
}

}  // namespace

ToolCommand addFindCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<FindOptions>();
  CLI::App* find = program.add_subcommand("find", "the voices whose name holds TEXT, in any case");
  find->add_option("TEXT", options->text, "a piece of the name (\"\" for every voice)")->required();
  addNarrowingOptions(*find, options->category, options->in);
  addMarkFilterOptions(*find, options->marks);
  addRowFormOptions(*find, options->form);
  return {find, [&context, options] { return runFind(context, *options); }};
}

}  // namespace zem
