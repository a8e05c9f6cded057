/*
 * Checks where the catalogue is kept, given the values of two environment variables as plain
 * arguments, so that the tests leave the real environment alone.
 */
#include "catalogue/catalogue_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zem {
namespace {

// A null pointer stands for an unset variable, and a place of nullopt for no usable folder.
struct PlaceCase {
  const char* xdgDataHome;
  const char* home;
  std::optional<std::string> place;
};

TEST(CataloguePlace, FollowsTheDataFolderRules) {
  // An unset, empty or relative data folder falls back to the home folder, which must itself be
  // absolute.
  const PlaceCase cases[] = {
      {"/data", "/home/ann", "/data/zembrava/catalogue.sqlite"},
      {nullptr, "/home/ann", "/home/ann/.local/share/zembrava/catalogue.sqlite"},
      {"", "/home/ann", "/home/ann/.local/share/zembrava/catalogue.sqlite"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/zembrava/catalogue.sqlite"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "home", std::nullopt},
  };
  for (const PlaceCase& c : cases) {
    const auto place = cataloguePlace(c.xdgDataHome, c.home);
    EXPECT_EQ(place ? std::optional<std::string>(place->string()) : std::nullopt, c.place)
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace zem
