/*
 * Decides which files count as floppy images and which error the refused ones give. Candidates are
 * built in memory, written to a scratch folder and passed to both isDiskImage and openDiskImage,
 * which have to agree. Names play no part: an image without an extension is accepted and a damaged
 * one called .IMG is not. Further tests cover the kinds of file, the size limit and the system's
 * reasons for a failed open.
 */
#include "storage/disk_images.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "images/fat_layout.h"
#include "library/voice_file_format.h"
#include "support/session.h"
#include "support/test_files.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using test::putFile;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The one file inside is 36864 bytes long, a length the cut image below depends on.
Bytes floppy(const fixtures::FloppyLayout& layout) {
  return fixtures::buildFloppy(
      layout, std::vector<fixtures::FloppyEntry>{{"", "LEAD.A1V", u"", Bytes(36864, 7)}});
}

// The contents come from a function, so an image is built only when its row is tested and not
// while the table is set up.
struct Candidate {
  const char* name;
  std::function<Bytes()> bytes;
  bool image;
};

// What a folder on a floppy emulator's stick may hold besides its images.
const Candidate kCandidates[] = {
    {"DSKA0000.IMG", [] { return floppy(fixtures::kFloppy1440K); }, true},
    {"DSKA0001.IMA", [] { return floppy(fixtures::kFloppy720K); }, true},
    {"no name at all", [] { return floppy(fixtures::kFloppy720K); }, true},
    {"LEAD.A1V", [] { return fixtures::voiceFileBytes(fixtures::makeVoiceFile("L", 1, false)); },
     false},
    {"EMPTY.IMG", [] { return Bytes(); }, false},
    {"HALF.IMG", [] { return Bytes(300, 0xF0); }, false},
    {"ZEROS.IMG", [] { return Bytes(1474560, 0); }, false},
    {"CUT IN THE FAT.IMG",
     [] {
       Bytes image = floppy(fixtures::kFloppy1440K);
       // Three sectors are 1536 bytes: the boot sector is whole, but the image ends within the
       // first FAT.
       image.resize(std::size_t{3} * 512);
       return image;
     },
     false},
    // Emulators keep images cut after their last used sector: their files still read.
    {"CUT AFTER ITS FILES.IMG",
     [] {
       Bytes image = floppy(fixtures::kFloppy1440K);
       // On a 1.44 MB floppy the boot sector, two FATs of 9 sectors and 14 sectors of root
       // directory make 33 sectors. With the file's 36864 bytes the image ends at 53760, right
       // after its last used sector.
       image.resize(std::size_t{33} * 512 + 36864);
       return image;
     },
     true},
    {"BAD MEDIA.IMG",
     [] {
       Bytes image = floppy(fixtures::kFloppy1440K);
       // One byte differs from an accepted image, so a refusal can only come from the media field.
       image[fat::boot::kMedia.offset] = 0x12;
       return image;
     },
     false},
    {"NO SECTORS.IMG",
     [] {
       Bytes image = floppy(fixtures::kFloppy1440K);
       fixtures::writeField(image, fat::boot::kBytesPerSector, 0);
       return image;
     },
     false},
};

TEST(DiskImages, ToldByTheirFirstSectorWhateverTheirName) {
  test::ScopedWorkDir dir;
  for (const Candidate& candidate : kCandidates) {
    SCOPED_TRACE(candidate.name);
    putFile(candidate.name, candidate.bytes());
    EXPECT_EQ(isDiskImage(candidate.name), candidate.image);
    const auto image = openDiskImage(candidate.name);
    // The cast turns the result into a plain bool, so that it can be compared with the expected
    // one.
    EXPECT_EQ(static_cast<bool>(image), candidate.image);
    if (!image) {
      EXPECT_EQ(image.error().status, FileBytes::Status::CannotOpen);
    }
  }
}

TEST(DiskImages, OnlyPlainFilesOfAnImagesSizeAreImages) {
  test::ScopedWorkDir dir;
  fs::create_directory("FOLDER.IMG");
  // Opening a pipe for reading normally blocks until a writer comes, so a check that opened it
  // first would hang the test here.
  ASSERT_EQ(::mkfifo("PIPE.IMG", 0600), 0);
  // A boot sector in front of more bytes than any image we read: not read at all.
  Bytes huge = floppy(fixtures::kFloppy1440K);
  putFile("HUGE.IMG", huge);
  // Growing a file this way keeps the boot sector in front and fills the rest with zeros. Only the
  // size differs from JUST SO.IMG, which is one byte shorter and accepted.
  ASSERT_EQ(::truncate("HUGE.IMG", static_cast<off_t>(kLargestImageSize) + 1), 0);
  putFile("JUST SO.IMG", huge);
  ASSERT_EQ(::truncate("JUST SO.IMG", static_cast<off_t>(kLargestImageSize)), 0);
  ASSERT_NO_THROW(fs::create_symlink("JUST SO.IMG", "LINK.IMG"));
  // /dev/zero never reaches an end, so it has to be refused by its kind and not by reading it.
  for (const char* name : {"FOLDER.IMG", "PIPE.IMG", "HUGE.IMG", "MISSING.IMG", "/dev/zero"}) {
    EXPECT_FALSE(isDiskImage(name)) << name;
    EXPECT_EQ(openDiskImage(name).error().status, FileBytes::Status::CannotOpen) << name;
  }
  EXPECT_TRUE(isDiskImage("JUST SO.IMG"));
  EXPECT_TRUE(isDiskImage("LINK.IMG"));
}

// A file that cannot be opened gives the system's reason; one that is no image, ENOTDIR (it
// stands for no folder).
TEST(DiskImages, AnImageThatCannotBeOpenedSaysWhy) {
  test::ScopedWorkDir dir;
  putFile("NOTES.TXT", Bytes(2000, 'n'));
  putFile("SECRET.IMG", floppy(fixtures::kFloppy1440K));
  ASSERT_EQ(::chmod("SECRET.IMG", 0), 0);
  // ENOTDIR comes about in two ways: NOTES.TXT opens but holds no image, while the path below it
  // fails because a plain file is used as a folder.
  const struct {
    const char* name;
    std::errc reason;
  } cases[] = {
      {"MISSING.IMG", std::errc::no_such_file_or_directory},
      {"NOTES.TXT", std::errc::not_a_directory},
      {"NOTES.TXT/INSIDE.IMG", std::errc::not_a_directory},
      {"SECRET.IMG", std::errc::permission_denied},
  };
  for (const auto& c : cases) {
    if (c.reason == std::errc::permission_denied && ::geteuid() == 0) continue;  // root reads all
    const auto image = openDiskImage(c.name);
    ASSERT_FALSE(image) << c.name;
    EXPECT_EQ(image.error().status, FileBytes::Status::CannotOpen) << c.name;
    // Two error codes are equal only if their categories match as well as their numbers, so the
    // reason must come in the generic category.
    EXPECT_EQ(image.error().error, std::make_error_code(c.reason)) << c.name;
  }
}

}  // namespace
}  // namespace zem
