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
  std::string text;
  std::string category;
  std::string in;
  RowForm form = RowForm::Table;
  MarkFilterOptions marks;
};

// The category byte of a two-letter code, upper and lower case alike.
std::optional<int> categoryOfCode(std::string_view code) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
  };
  for (int category = 0; category < kCategoryCount; ++category) {
    if (lower(categoryCode(category)) == lower(code)) return category;
  }
  return std::nullopt;
}

std::string everyCode() {
  std::string codes;
  for (int category = 0; category < kCategoryCount; ++category) {
    codes += (category > 0 ? " " : "") + categoryCode(category);
  }
  return codes;
}

int runFind(const ToolContext& context, const FindOptions& options) {
  FindQuery query{options.text, std::nullopt, {}, {}};
  if (!options.category.empty()) {
    query.category = categoryOfCode(options.category);
    if (!query.category) {
      return toolFailure(context, "--category " + options.category +
                                      ": no such category (the codes: " + everyCode() + ")");
    }
  }
  if (!options.in.empty()) {
    std::error_code error;
    query.inPath = std::filesystem::absolute(options.in, error).lexically_normal().native();
    if (error) return toolFailure(context, pathFailure(options.in, error.message()));
  }
  // Marks: the filter, and the marks' columns of every row.
  std::optional<MarkFilter> filter = markFilter(context, options.marks);
  if (!filter) return kToolFailed;
  query.marks = *std::move(filter);
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto voices = catalogue->find(query);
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
  CLI::App* find = program.add_subcommand(
      "find", "the voices whose name holds TEXT, in any case");
  find->add_option("TEXT", options->text, "a piece of the name (\"\" for every voice)")
      ->required();
  find->add_option("--category", options->category, "only voices of this category (Pf, Or, ...)")
      ->type_name("XX");
  find->add_option("--in", options->in, "only voices in this file or under this folder")
      ->type_name("PATH");
  addMarkFilterOptions(*find, options->marks);
  addRowFormOptions(*find, options->form);
  return {find, [&context, options] { return runFind(context, *options); }};
}

}  // namespace zem
