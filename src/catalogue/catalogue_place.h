#pragma once

#include <filesystem>
#include <optional>

namespace zem {

/// Where the catalogue lives when no --db names it: zembrava/catalogue.sqlite in the user's
/// data folder, which is $XDG_DATA_HOME when that is an absolute path, otherwise
/// $HOME/.local/share. Nothing when neither variable gives an absolute folder.
std::optional<std::filesystem::path> cataloguePlace(const char* xdgDataHome, const char* home);

/// cataloguePlace with this process's environment.
std::optional<std::filesystem::path> defaultCataloguePlace();

}  // namespace zem
