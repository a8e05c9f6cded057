#include "cli/catalogue_rows.h"

#include <system_error>

namespace zem {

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

}  // namespace zem
