#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"

namespace zem {

class Console;

/// What Find and Mark say when the catalogue fails.
inline constexpr std::string_view kUnreadableCatalogue = "Unable to Read the Catalogue!";
inline constexpr std::string_view kUnwritableCatalogue = "Unable to Write the Catalogue!";

/// The catalogue's "NAME: reason" for row 43, with the front of a long name giving way so that
/// the reason stays, and a reason that leaves no room for any of the name alone; the line begins
/// with one of the names given.
std::string reasonRow(const CatalogueError& error, std::initializer_list<std::string> names);

/// A damaged or locked catalogue, or one the user may not read or write: the heading, row 43
/// says why, the pause.
void tellCatalogueFailure(Console& console, std::string_view heading, const CatalogueError& error,
                          const std::filesystem::path& place);

/// The catalogue in the user's data folder, or nothing once the user has been told why there is
/// none (how to make one, when there is none at all).
std::optional<Catalogue> openCatalogue(Console& console, Catalogue::Access access);

}  // namespace zem
