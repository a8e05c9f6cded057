#include "system/file_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/session.h"
#include "system/folder_listing.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// "über.a1v" as the file system holds it (UTF-8), and typed in code page 437 and capitals.
constexpr const char* kUberOnDisk =
    "\xC3\xBC"
    "ber.a1v";
constexpr const char* kUberTyped =
    "\x81"
    "BER.A1V";

void touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

TEST(FindExistingFile, MatchesEachPartWithoutRegardToCase) {
  test::ScopedWorkDir dir;
  fs::create_directories("Voices/Old");
  touch("Voices/Old/Strings.a1v");
  touch("SUB");  // a file, so it cannot be the folder of a longer path
  fs::create_directory("sub");
  touch("sub/x.a1v");
  touch(kUberOnDisk);

  const struct {
    const char* typed;
    std::optional<fs::path> found;
  } cases[] = {
      {"Voices/Old/Strings.a1v", "Voices/Old/Strings.a1v"},
      {"VOICES/OLD/STRINGS.A1V", "Voices/Old/Strings.a1v"},
      {"voices/old//strings.A1V", "Voices/Old/Strings.a1v"},
      {"./VOICES/old/../OLD/STRINGS.A1V", "./Voices/Old/../Old/Strings.a1v"},
      {"SUB/X.A1V", "sub/x.a1v"},
      {"sub", "sub"},
      {kUberTyped, kUberOnDisk},
      {"VOICES/STRINGS.A1V", std::nullopt},
      {"MISSING.A1V", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(findExistingFile(c.typed), c.found);
  }
}

TEST(FindExistingFile, ExactNameWinsOtherwiseTheFirstInSortedOrder) {
  test::ScopedWorkDir dir;
  touch("bank.a1v");
  touch("Bank.A1V");
  touch("BANK.a1v");
  EXPECT_EQ(findExistingFile("bank.a1v"), fs::path("bank.a1v"));
  EXPECT_EQ(findExistingFile("Bank.A1V"), fs::path("Bank.A1V"));
  EXPECT_EQ(findExistingFile("BANK.A1V"), fs::path("BANK.a1v"));
  EXPECT_EQ(findExistingFile("bAnK.a1V"), fs::path("BANK.a1v"));
}

TEST(FindExistingFile, AbsolutePathsToo) {
  test::ScopedWorkDir dir;
  fs::create_directory("Disk");
  touch("Disk/Song1.A1S");
  const std::string typed = (dir.path() / "DISK" / "SONG1.A1S").string();
  EXPECT_EQ(findExistingFile(typed), dir.path() / "Disk" / "Song1.A1S");
}

// Names that are not UTF-8 (a Latin-1 e acute here): listed with one '?' for the odd byte, and
// found by typing that name, unless an exact or case-blind match is there.
TEST(FindExistingFile, NamesThatAreNotUtf8ByTheirShownName) {
  test::ScopedWorkDir dir;
  fs::create_directories("odd");
  touch("odd/caf\xE9.a1v");
  fs::create_directories("real");
  touch("real/caf\xE9.a1v");
  touch("real/Caf?.A1V");
  fs::create_directories("d\xFF");
  touch("d\xFF/x.a1v");

  const struct {
    const char* typed;
    std::optional<fs::path> found;
  } cases[] = {
      {"odd/CAF?.A1V", "odd/caf\xE9.a1v"}, {"ODD/caf?.a1v", "odd/caf\xE9.a1v"},
      {"odd/CAFE.A1V", std::nullopt},      {"real/Caf?.A1V", "real/Caf?.A1V"},
      {"real/CAF?.A1V", "real/Caf?.A1V"},  {"D?/X.A1V", "d\xFF/x.a1v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(findExistingFile(c.typed), c.found);
  }

  const std::optional<FolderContents> listed = listMatching("odd/*.a1*");
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->entries.size(), 1u);
  EXPECT_EQ(listed->entries[0].name, "caf?.a1v");
}

}  // namespace
}  // namespace zem
