#include "catalogue/catalogue_place.h"

#include <cstdlib>

namespace zem {
namespace {

// An unset, empty or relative variable counts as not set, as XDG folders are read.
std::optional<std::filesystem::path> absoluteFolder(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path folder(value);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> cataloguePlace(const char* xdgDataHome, const char* home) {
  std::optional<std::filesystem::path> data = absoluteFolder(xdgDataHome);
  if (!data) {
    const std::optional<std::filesystem::path> homeFolder = absoluteFolder(home);
    if (!homeFolder) return std::nullopt;
    data = *homeFolder / ".local" / "share";
  }
  return *data / "zembrava" / "catalogue.sqlite";
}

std::optional<std::filesystem::path> defaultCataloguePlace() {
  return cataloguePlace(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace zem
