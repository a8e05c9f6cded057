/*
 * Checks how a partly typed file name is completed from what is on disk, both in ordinary folders
 * and inside disk images. FolderNames lists the entries of a typed folder, and completeFileName
 * turns typed text into a longer text and, where several names fit, the candidates. The fixture
 * fills a temporary working folder first, so the relative paths in the tests resolve there.
 */
#include "storage/folder_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/keyboard_disks.h"
#include "support/session.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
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
  // A folder is listed in no fixed order. Comparing bytes puts capitals first, hence KITS2.A1V
  // before kits.a1v.
  std::sort(entries.begin(), entries.end(),
            [](const NameCandidate& a, const NameCandidate& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Deeper");
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[1].name, "KITS2.A1V");
  EXPECT_FALSE(entries[1].folder);
  EXPECT_EQ(entries[2].name, "kits.a1v");
  // A folder that is missing, or a plain file typed as one, gives an empty list and no exception.
  EXPECT_TRUE(FolderNames{}.entries("nowhere/").empty());
  EXPECT_TRUE(FolderNames{}.entries("MYBANK.A1V/").empty());
}

TEST_F(FolderNamesTest, CompletesAgainstTheFileSystem) {
  // A single match takes its spelling from the disk, while folders already typed stay as typed.
  // For disk/k two names fit: they agree up to "kits", then differ in "." and "2", so the text
  // stops there and both are offered. With no match the text is unchanged.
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

// A disk image completes as a folder, and names inside it complete like any others.
TEST_F(FolderNamesTest, CompletesIntoDiskImages) {
  test::makeKeyboardDisk("Disk/DSKA0007.IMG", 720, 1);
  // An image gains a slash like a folder. After "sub/" nothing more need be typed, because one
  // entry is there to take.
  const struct {
    std::string typed;
    std::string text;
    std::vector<std::string> candidates;
  } cases[] = {
      {"disk/ds", "disk/DSKA0007.IMG/", {}},
      {"disk/dska0007.img/l", "disk/dska0007.img/LEAD.A1V", {}},
      {"disk/dska0007.img/s", "disk/dska0007.img/S", {"SONG1.A1S", "Strings and Pads.A1V", "SUB/"}},
      {"disk/dska0007.img/su", "disk/dska0007.img/SUB/", {}},
      {"disk/dska0007.img/sub/", "disk/dska0007.img/sub/DEEP.A1V", {}},
      {"disk/dska0007.img/nope/", "disk/dska0007.img/nope/", {}},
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
