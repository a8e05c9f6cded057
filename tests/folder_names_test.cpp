#include "system/folder_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/session.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

class FolderNamesTest : public ::testing::Test {
 protected:
  FolderNamesTest() {
    fs::create_directories("Disk/Deeper");
    touch("Disk/kits.a1v");
    touch("Disk/KITS2.A1V");
    touch("MYBANK.A1V");
    touch("caf\xc3\xa9.a1v");  // UTF-8 on disk, one code page 437 character in the program
  }
  test::ScopedWorkDir dir;
};

TEST_F(FolderNamesTest, EntriesOfTheTypedFolderFoundWithoutRegardToCase) {
  std::vector<NameCandidate> entries = FolderNames{}.entries("disk/");
  std::sort(entries.begin(), entries.end(),
            [](const NameCandidate& a, const NameCandidate& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Deeper");
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[1].name, "KITS2.A1V");
  EXPECT_FALSE(entries[1].folder);
  EXPECT_EQ(entries[2].name, "kits.a1v");
  EXPECT_TRUE(FolderNames{}.entries("nowhere/").empty());
  EXPECT_TRUE(FolderNames{}.entries("MYBANK.A1V/").empty());
}

TEST_F(FolderNamesTest, CompletesAgainstTheFileSystem) {
  const struct {
    std::string typed;
    std::string text;
    std::vector<std::string> candidates;
  } cases[] = {
      {"myb", "MYBANK.A1V", {}},
      {"d", "Disk/", {}},
      {"DISK/d", "DISK/Deeper/", {}},
      {"disk/k", "disk/kits", {"kits.a1v", "KITS2.A1V"}},
      {"caf", "caf\x82.a1v", {}},
      {"x", "x", {}},
      {(dir.path() / "my").string(), (dir.path() / "MYBANK.A1V").string(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Completion completion = completeFileName(c.typed);
    EXPECT_EQ(completion.text, c.text);
    EXPECT_EQ(completion.candidates, c.candidates);
  }
}

}  // namespace
}  // namespace zem
