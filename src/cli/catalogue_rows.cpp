/*
 * Helpers shared by the catalogue subcommands: they open the catalogue, turn --category and --in
 * into a query, and shape voices into rows. The two that can fail return an empty optional, so a
 * caller only has to stop with a failure status.
 */
#include "cli/catalogue_rows.h"

#include <algorithm>
#include <system_error>

#include "library/voice_record.h"

namespace zem {
namespace {

// The codes in category order with a blank between them and none at either end, for the error line
// about an unknown category.
std::string everyCode() {
  std::string codes;
  for (int category = 0; category < kCategoryCount; ++category) {
    codes += (category > 0 ? " " : "") + categoryCode(category);
  }
  return codes;
}

}  // namespace

VoiceRow catalogueRow(const CatalogueVoice& voice) {
  VoiceRow row;
  row.id = voice.id;
  row.name = voice.name;
  row.category = voice.category;
  row.file = voice.place.file;
  row.inImage = voice.place.inImage;
  row.set = voice.place.set;
  row.position = voice.place.position;
  return row;
}

std::optional<Catalogue> openToolCatalogue(const ToolContext& context, Catalogue::Access access) {
  const std::optional<std::filesystem::path> path = cataloguePath(context);
  if (!path) return std::nullopt;
  // The data folder is made the first time a catalogue goes there; a folder named with --db
  // must be there already, so that a mistyped one makes nothing.
  if (context.db.empty() && access == Catalogue::Access::ReadWrite) {
    std::error_code error;
    // An existing folder is no error here, so the error code is tested and not the returned bool,
    // which is false when nothing had to be made.
    std::filesystem::create_directories(path->parent_path(), error);
    if (error) {
      toolFailure(context, pathFailure(path->parent_path().native(), error.message()));
      return std::nullopt;
    }
  }
  auto catalogue = Catalogue::open(*path, access);
  if (!catalogue) {
    toolFailure(context, catalogue.error().line);
    return std::nullopt;
  }
  return std::move(*catalogue);
}

std::optional<FindQuery> narrowedQuery(const ToolContext& context, std::string text,
                                       const std::string& category, const std::string& in) {
  FindQuery query{std::move(text), std::nullopt, {}, {}};
  // An empty code leaves query.category unset, which means no narrowing; a code that names no
  // category also gives an unset value, but is refused here.
  if (!category.empty()) {
    query.category = categoryOfCode(category);
    if (!query.category) {
      toolFailure(context,
                  "--category " + category + ": no such category (the codes: " + everyCode() + ")");
      return std::nullopt;
    }
  }
  if (!in.empty()) {
    std::error_code error;
    // The path is made absolute and its dots are resolved as text only, so it need not exist: from
    // /music/new, "../kits/./a" becomes /music/kits/a. Symbolic links are not followed.
    query.inPath = std::filesystem::absolute(in, error).lexically_normal().native();
    if (error) {
      toolFailure(context, pathFailure(in, error.message()));
      return std::nullopt;
    }
  }
  return query;
}

void noteUnread(const ToolContext& context, std::uint64_t soundsUnread) {
  if (soundsUnread == 0) return;
  const bool one = soundsUnread == 1;
  context.err << "zemtool: " << soundsUnread << (one ? " sound" : " sounds")
              << " not compared: " << (one ? "its" : "their")
              << " files changed or are gone since the scan (zemtool scan brings the catalogue "
                 "up to date)\n";
}

// The options are bound to the caller's strings by reference, so both must live until the command
// line has been parsed.
void addNarrowingOptions(CLI::App& command, std::string& category, std::string& in) {
  command.add_option("--category", category, "only voices of this category (Pf, Or, ...)")
      ->type_name("XX");
  command.add_option("--in", in, "only voices in this file or under this folder")
      ->type_name("PATH");
}

}  // namespace zem
