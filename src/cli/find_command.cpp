#include "cli/find_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <vector>

#include "cli/catalogue_rows.h"
#include "cli/mark_options.h"
#include "library/voice_record.h"

namespace zem {
namespace {

struct FindOptions {
  FindFilters filters;
  RowForm form = RowForm::Table;
};

std::string everyCode() {
  std::string codes;
  for (int category = 0; category < kCategoryCount; ++category) {
    codes += (category > 0 ? " " : "") + categoryCode(category);
  }
  return codes;
}

}  // namespace

std::optional<FindQuery> findQuery(const ToolContext& context, const FindFilters& filters) {
  FindQuery query{filters.text, std::nullopt, {}, {}};
  if (!filters.category.empty()) {
    query.category = categoryOfCode(filters.category);
    if (!query.category) {
      toolFailure(context, "--category " + filters.category +
                               ": no such category (the codes: " + everyCode() + ")");
      return std::nullopt;
    }
  }
  if (!filters.in.empty()) {
    std::error_code error;
    query.inPath = std::filesystem::absolute(filters.in, error).lexically_normal().native();
    if (error) {
      toolFailure(context, pathFailure(filters.in, error.message()));
      return std::nullopt;
    }
  }
  // Marks: the filter.
  std::optional<MarkFilter> marks = markFilter(context, filters.marks);
  if (!marks) return std::nullopt;
  query.marks = *std::move(marks);
  return query;
}

void addFindFilters(CLI::App& command, FindFilters& filters) {
  command.add_option("--category", filters.category, "only voices of this category (Pf, Or, ...)")
      ->type_name("XX");
  command.add_option("--in", filters.in, "only voices in this file or under this folder")
      ->type_name("PATH");
  addMarkFilterOptions(command, filters.marks);
}

namespace {

int runFind(const ToolContext& context, const FindOptions& options) {
  const std::optional<FindQuery> query = findQuery(context, options.filters);
  if (!query) return kToolFailed;
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto voices = catalogue->find(*query);
  if (!voices) return toolFailure(context, voices.error().line);
  if (voices->empty()) return kToolFoundNothing;
  std::vector<VoiceRow> rows;
  rows.reserve(voices->size());
  for (const CatalogueVoice& voice : *voices) rows.push_back(catalogueRow(voice));
  // Marks: the columns of every row.
  if (!addMarks(context, *catalogue, *voices, rows)) return kToolFailed;
  writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
}

}  // namespace

ToolCommand addFindCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<FindOptions>();
  CLI::App* find = program.add_subcommand(
      "find", "the voices whose name holds TEXT, in any case");
  find->add_option("TEXT", options->filters.text, "a piece of the name (\"\" for every voice)")
      ->required();
  addFindFilters(*find, options->filters);
  addRowFormOptions(*find, options->form);
  return {find, [&context, options] { return runFind(context, *options); }};
}

}  // namespace zem
