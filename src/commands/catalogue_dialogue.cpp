/*
 * Opens the user's catalogue for a command and shows why when it cannot be used. An absent
 * catalogue gets advice on making one; any other failure goes through tellCatalogueFailure, whose
 * status row comes from reasonRow. Either way the caller receives nothing once the pause is over.
 */
#include "commands/catalogue_dialogue.h"

#include "catalogue/catalogue_place.h"
#include "commands/messages.h"
#include "console/console.h"
#include "console/failure.h"
#include "system/file_errors.h"
#include "text/cp437.h"
#include "text/shown_path.h"

namespace zem {

std::string reasonRow(const CatalogueError& error, std::initializer_list<std::string> names) {
  constexpr std::size_t kLeastOfTheName = 8;
  for (const std::string& name : names) {
    // The names are tried in the order given; a line that begins with none of them is returned
    // whole, without shortening.
    if (error.line.starts_with(name + ": ")) {
      // Converted first, so that size() counts screen columns, one byte to a character, and not
      // UTF-8 bytes.
      const std::string reason = utf8ToCp437(error.line.substr(name.size() + 2));
      if (reason.size() + kLeastOfTheName + 2 > Screen::kColumns) {
        return reason.substr(0, Screen::kColumns);
      }
      return fittedReason(utf8ToCp437(name), reason);
    }
  }
  return utf8ToCp437(error.line);
}

void tellCatalogueFailure(Console& console, std::string_view heading, const CatalogueError& error,
                          const std::filesystem::path& place) {
  console.writeLine();
  console.showCentred(heading);
  console.writeStatusLine(reasonRow(error, {shownPath(place.native())}));
  console.pressAnyKey();
}

std::optional<Catalogue> openCatalogue(Console& console, Catalogue::Access access) {
  const std::optional<std::filesystem::path> place = defaultCataloguePlace();
  // Having no default place counts as a missing catalogue, so *place below is reached only when
  // there is a place.
  auto catalogue = place ? Catalogue::open(*place, access)
                         : Expected<Catalogue, CatalogueError>(CatalogueError{"", true});
  if (!catalogue && catalogue.error().missing) {
    showMessage(console, {"No Catalogue Found!",
                          "To make one, type zemtool scan in the folder of your voice files."});
    return std::nullopt;
  }
  if (!catalogue) {
    tellCatalogueFailure(console, kUnreadableCatalogue, catalogue.error(), *place);
    return std::nullopt;
  }
  return std::move(*catalogue);
}

}  // namespace zem
