#include "text/name_completion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zem {
namespace {

// Folders by the folder part as typed; a folder not listed cannot be read.
class FakeFolders : public NameSource {
 public:
  explicit FakeFolders(std::map<std::string, std::vector<NameCandidate>> folders)
      : folders_(std::move(folders)) {}
  std::vector<NameCandidate> entries(std::string_view typedFolder) const override {
    asked.emplace_back(typedFolder);
    const auto found = folders_.find(std::string(typedFolder));
    return found == folders_.end() ? std::vector<NameCandidate>{} : found->second;
  }
  mutable std::vector<std::string> asked;

 private:
  std::map<std::string, std::vector<NameCandidate>> folders_;
};

const FakeFolders kFolders({
    {"",
     {{"MYBANK.A1V", false},
      {"mysong.a1s", false},
      {"Disk", true},
      {"other.txt", false},
      {"Bank1.a1v", false},
      {"BANK2.A1V", false},
      {".hidden.a1v", false},
      {"SONG1.A1S", false},
      {"SONG10.A1S", false}}},
    {"Disk/", {{"kits.a1v", false}, {"KITS2.A1V", false}, {"deeper", true}}},
    {"/", {{"only.a1v", false}}},
});

TEST(NameCompletion, CompletesAgainstTheFolderOfTheTypedPath) {
  const struct {
    const char* typed;
    const char* text;
    std::vector<std::string> candidates;
  } cases[] = {
      // One entry fits: its whole name, in its own case.
      {"myb", "MYBANK.A1V", {}},
      {"mys", "mysong.a1s", {}},
      {"MYS", "mysong.a1s", {}},
      {"o", "other.txt", {}},
      // A folder gets its "/".
      {"d", "Disk/", {}},
      {"Disk/d", "Disk/deeper/", {}},
      {"/o", "/only.a1v", {}},
      // Several: the shared part, in the entries' case where they agree on it.
      {"song", "SONG1", {"SONG1.A1S", "SONG10.A1S"}},
      // Where they differ in case: as typed, and past it as the typed name goes on.
      {"my", "my", {"MYBANK.A1V", "mysong.a1s"}},
      {"Disk/k", "Disk/kits", {"kits.a1v", "KITS2.A1V"}},
      {"Disk/K", "Disk/KITS", {"kits.a1v", "KITS2.A1V"}},
      {"ba", "Bank", {"Bank1.a1v", "BANK2.A1V"}},
      {"bA", "BANK", {"Bank1.a1v", "BANK2.A1V"}},
      {"b1", "b1", {}},
      // Nothing fits, or the folder cannot be read: as typed.
      {"zz", "zz", {}},
      {"nowhere/x", "nowhere/x", {}},
      // Names beginning with a point only when one is typed.
      {".", ".hidden.a1v", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Completion completion = completeName(c.typed, kFolders);
    EXPECT_EQ(completion.text, c.text);
    EXPECT_EQ(completion.candidates, c.candidates);
  }
}

TEST(NameCompletion, EmptyTextListsTheWorkingFolderWithoutHiddenNames) {
  const Completion completion = completeName("", kFolders);
  EXPECT_EQ(completion.text, "");
  EXPECT_EQ(completion.candidates,
            (std::vector<std::string>{"Bank1.a1v", "BANK2.A1V", "Disk/", "MYBANK.A1V", "mysong.a1s",
                                      "other.txt", "SONG1.A1S", "SONG10.A1S"}));
}

TEST(NameCompletion, OnlyTheFolderPartIsAskedFor) {
  const FakeFolders folders({});
  completeName("a/b/c", folders);
  completeName("plain", folders);
  EXPECT_EQ(folders.asked, (std::vector<std::string>{"a/b/", ""}));
}

TEST(CandidateLine, AsManyAsFitThenThreePoints) {
  const std::vector<std::string> names = {"AAAA", "BBBB", "CCCC"};
  const struct {
    std::size_t width;
    const char* line;
  } cases[] = {
      {80, "AAAA  BBBB  CCCC"}, {16, "AAAA  BBBB  CCCC"}, {15, "AAAA  BBBB  ..."},
      {14, "AAAA  ..."},        {9, "AAAA  ..."},         {8, "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(candidateLine(names, c.width), c.line) << c.width;
    EXPECT_LE(candidateLine(names, c.width).size(), c.width);
  }
  const std::vector<std::string> many(30, "NAME.A1V");
  const std::string line = candidateLine(many, 80);
  EXPECT_LE(line.size(), 80u);
  EXPECT_TRUE(line.ends_with("NAME.A1V  ...")) << line;
}

}  // namespace
}  // namespace zem
