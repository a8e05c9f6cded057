#include "storage/typed_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/typed_places.h"
#include "support/image_tools.h"
#include "support/keyboard_disks.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "text/cp437.h"

namespace zem {
namespace {

using test::putFile;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each entry as a listing shows it: folders and images in brackets.
std::vector<std::string> shown(const FolderContents& contents) {
  std::vector<std::string> names;
  if (contents.error) return {"(" + contents.error.message() + ")"};
  for (const FolderEntry& entry : contents.entries) {
    names.push_back(entry.folder ? "[" + entry.name + "]" : entry.name);
  }
  return names;
}

// A stick's folder: two images, a file named like one that is none, voice files, a folder.
class TypedListingTest : public ::testing::Test {
 protected:
  TypedListingTest() {
    test::makeKeyboardDisk("DSKA0000.IMG", 1440, 1);
    test::makeKeyboardDisk("dska0001.img", 720, 2);
    putFile("DSKA0002.IMG", Bytes(1474560, 0));
    putFile("MINE.A1V", Bytes(36864, 1));
    putFile("old.a1v", Bytes(36864, 2));
    fs::create_directory("BACKUP");
  }

  test::ScopedWorkDir dir;
};

TEST_F(TypedListingTest, ImagesStandAsFolders) {
  // Load File's listing: the voice files, and every image whatever its name.
  EXPECT_EQ(shown(listTypedPattern("*.a1*", ImagesListed::All)),
            (std::vector<std::string>{"[DSKA0000.IMG]", "[dska0001.img]", "MINE.A1V", "old.a1v"}));
  // Elsewhere an image is listed where its name matches, as a folder.
  EXPECT_EQ(shown(listTypedPattern("*.a1*")), (std::vector<std::string>{"MINE.A1V", "old.a1v"}));
  EXPECT_EQ(shown(listTypedPattern("*.img")),
            (std::vector<std::string>{"[DSKA0000.IMG]", "[dska0001.img]", "DSKA0002.IMG"}));
  EXPECT_EQ(shown(listTypedPattern("")),
            (std::vector<std::string>{"[BACKUP]", "[DSKA0000.IMG]", "[dska0001.img]",
                                      "DSKA0002.IMG", "MINE.A1V", "old.a1v"}));
  // The copy an image write works on is none of the user's images.
  fs::copy_file("DSKA0000.IMG", ".zembrava-123.tmp");
  EXPECT_EQ(shown(listTypedPattern("*.a1*", ImagesListed::All)),
            (std::vector<std::string>{"[DSKA0000.IMG]", "[dska0001.img]", "MINE.A1V", "old.a1v"}));
}

TEST_F(TypedListingTest, APatternIntoAnImageListsItsFilesAndItsFreeSpace) {
  const test::ToolImage tool(readWholeFile("DSKA0000.IMG", kLargestImageSize).bytes);
  const FolderContents voices = listTypedPattern("DSKA0000.IMG/*.A1*");
  EXPECT_EQ(shown(voices),
            (std::vector<std::string>{"ALL.A1A", "LEAD.A1V", "SONG1.A1S", "Strings and Pads.A1V"}));
  EXPECT_EQ(voices.freeBytes, tool.bytesFree());
  ASSERT_FALSE(voices.entries.empty());
  EXPECT_TRUE(voices.entries.front().path.empty()) << "no path on the file system";
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"dska0000.img/",
       {"ALL.A1A", "LEAD.A1V", "readme.txt", "SONG1.A1S", "Strings and Pads.A1V", "[SUB]"}},
      {"DSKA0000.IMG", {"[DSKA0000.IMG]"}},
      {"DSKA0000.IMG/s*", {"SONG1.A1S", "Strings and Pads.A1V", "[SUB]"}},
      // Matched by the short name too.
      {"DSKA0000.IMG/STRING~?.A1V", {"Strings and Pads.A1V"}},
      {"DSKA0000.IMG/sub/", {"DEEP.A1V"}},
      {"./dska0001.IMG/SUB/*.a1v", {"DEEP.A1V"}},
      {"DSKA0000.IMG/*.XYZ", {}},
      {"DSKA0000.IMG/NOPE/", {"(No such file or directory)"}},
      {"DSKA0000.IMG/LEAD.A1V/", {"(Not a directory)"}},
      {"DSKA0002.IMG/*", {"(Not a directory)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(listTypedPattern(c.pattern)), c.names) << c.pattern;
  }
}

TEST_F(TypedListingTest, TheHeadingNamesTheImageAndTheFolderInsideIt) {
  const std::string here = utf8ToCp437(fs::current_path().string());
  EXPECT_EQ(typedSearchedFolder("*.a1?"), here);
  EXPECT_EQ(typedSearchedFolder("dska0000.img/*.A1V"), here + "/DSKA0000.IMG");
  EXPECT_EQ(typedSearchedFolder("./DSKA0000.IMG//sub/"), here + "/DSKA0000.IMG/sub");
}

TEST_F(TypedListingTest, PlacesOfTypedPaths) {
  const struct {
    const char* typed;
    const char* file;    // nullptr: leads nowhere
    const char* inside;  // nullptr: on the file system
  } cases[] = {
      {"DSKA0000.IMG", "DSKA0000.IMG", nullptr},
      {"dska0000.img/", "DSKA0000.IMG", ""},
      {"DSKA0000.IMG/sub/x.a1v", "DSKA0000.IMG", "sub/x.a1v"},
      {"./Dska0001.IMG/LEAD.A1V", "./dska0001.img", "LEAD.A1V"},
      {"backup", "BACKUP", nullptr},
      {"backup/DSKA0000.IMG/LEAD.A1V", nullptr, nullptr},
      {"MINE.A1V/LEAD.A1V", nullptr, nullptr},
      {"DSKA0002.IMG/LEAD.A1V", nullptr, nullptr},
      {"NOPE/LEAD.A1V", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<TypedPlace> place = findTypedPlace(c.typed);
    ASSERT_EQ(place.has_value(), c.file != nullptr) << c.typed;
    if (!place) continue;
    EXPECT_EQ(place->file, fs::path(c.file)) << c.typed;
    EXPECT_EQ(place->insideImage, c.inside ? std::optional<std::string>(c.inside) : std::nullopt)
        << c.typed;
  }
  // As a folder, an image named by itself is its root; "" is the working folder.
  EXPECT_EQ(findTypedFolder("DSKA0000.IMG")->insideImage, std::optional<std::string>(""));
  EXPECT_EQ(findTypedFolder("")->file, fs::path("."));
  EXPECT_FALSE(findTypedFolder("MINE.A1V")->insideImage);
}

}  // namespace
}  // namespace zem
