/*
 * Checks that a typed path can lead into a disk image as if the image were a folder, for reading
 * and for writing. The fixture puts three images and a plain file into a working folder and
 * remembers what each holds, so reads are compared with known contents. Other tests build one
 * image of their own, to try names beyond ASCII or to damage chosen bytes and see which files
 * still open. Written images are read back through a separate image reader as well as through the
 * code under test.
 */
#include "storage/typed_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "library/voice_file_format.h"
#include "support/image_tools.h"
#include "support/keyboard_disks.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "system/spawn_runner.h"
#include "testing/fake_runner.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using test::fileBytes;
using test::putFile;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The result refers into the disk, which must outlive its use. The path is compared exactly,
// letter case included, so callers give the name as the disk records it and not as it was typed.
// An unknown path throws, so a slip in a test's table fails loudly.
const Bytes& contentsOf(const test::KeyboardDisk& disk, std::string_view path) {
  for (const test::SampleFile& file : disk.files) {
    if (file.path == path) return file.contents;
  }
  throw std::logic_error("no sample " + std::string(path));
}

// Three disks on a stick: a 1.44 MB one in the working folder, a 720 KB one in a folder, a
// 16 MB FAT16 one without an extension; beside them a plain voice file.
class TypedFilesTest : public ::testing::Test {
 protected:
  TypedFilesTest() {
    // The folder has to exist before the second disk is put into it. Its mixed-case name lets the
    // tests type it as DISKS or disks.
    fs::create_directory("Disks");
    floppy = test::makeKeyboardDisk("DSKA0000.IMG", 1440, 10);
    small = test::makeKeyboardDisk("Disks/dska0001.ima", 720, 20);
    large = test::makeKeyboardDisk("harddisk", 16384, 30, {"-F", "16"});
    plain = fixtures::voiceFileBytes(fixtures::makeVoiceFile("P", 40, false));
    putFile("PLAIN.A1V", plain);
  }

  // Stands first among the members, so it is destroyed last, after the records of the disks made
  // in it.
  test::ScopedWorkDir dir;
  test::KeyboardDisk floppy;
  test::KeyboardDisk small;
  test::KeyboardDisk large;
  Bytes plain;
};

// The typed path may differ from the real one in letter case, in the image's name and inside it,
// may use the short name STRING~1 for a long one, and may hold doubled or trailing slashes. The
// column path gives the name under which the contents are looked up.
TEST_F(TypedFilesTest, ReadsEveryKindOfFileFromEveryKindOfImage) {
  const struct {
    std::string typed;
    const test::KeyboardDisk& disk;
    const char* path;
  } cases[] = {
      {"DSKA0000.IMG/LEAD.A1V", floppy, "LEAD.A1V"},
      {"dska0000.img/lead.a1v", floppy, "LEAD.A1V"},
      {"DSKA0000.IMG/Strings and Pads.A1V", floppy, "Strings and Pads.A1V"},
      {"DSKA0000.IMG/STRINGS AND PADS.A1V", floppy, "Strings and Pads.A1V"},
      {"DSKA0000.IMG/STRING~1.A1V", floppy, "Strings and Pads.A1V"},
      {"DSKA0000.IMG/SONG1.A1S", floppy, "SONG1.A1S"},
      {"DSKA0000.IMG/ALL.A1A", floppy, "ALL.A1A"},
      {"DSKA0000.IMG/SUB/DEEP.A1V", floppy, "SUB/DEEP.A1V"},
      {"./DSKA0000.IMG//sub/deep.a1v/", floppy, "SUB/DEEP.A1V"},
      {fs::absolute("DSKA0000.IMG").string() + "/README.TXT", floppy, "readme.txt"},
      {"DISKS/DSKA0001.IMA/ALL.A1A", small, "ALL.A1A"},
      {"disks/dska0001.ima/sub/DEEP.A1V", small, "SUB/DEEP.A1V"},
      {"HARDDISK/SONG1.A1S", large, "SONG1.A1S"},
      {"harddisk/strings and pads.a1v", large, "Strings and Pads.A1V"},
  };
  for (const auto& c : cases) {
    const FileBytes file = readTypedFile(c.typed, kLargestFileSize);
    EXPECT_EQ(file.status, FileBytes::Status::Read) << c.typed;
    EXPECT_EQ(file.bytes, contentsOf(c.disk, c.path)) << c.typed;
  }
  // A path that ends at an image names the image file itself; plain files read as before.
  EXPECT_EQ(readTypedFile("dska0000.img", kLargestFileSize).bytes, fileBytes("DSKA0000.IMG"));
  EXPECT_EQ(readTypedFile("plain.a1v", kLargestFileSize).bytes, plain);
}

// A path into an image has to end at a file: a folder, the image's root after a trailing slash, or
// a name below a file is refused. Dot-dot is not followed inside an image, not even in
// SUB/../LEAD.A1V, which would come back to a file that exists.
TEST_F(TypedFilesTest, WhatIsNotAFileInsideCannotBeOpened) {
  for (const char* typed :
       {"DSKA0000.IMG/NOPE.A1V", "DSKA0000.IMG/SUB", "DSKA0000.IMG/", "DSKA0000.IMG/LEAD.A1V/X",
        "DSKA0000.IMG/../PLAIN.A1V", "DSKA0000.IMG/SUB/../LEAD.A1V", "PLAIN.A1V/X",
        "NOPE.IMG/LEAD.A1V", "DISKS/NOPE/LEAD.A1V", "Disks/"}) {
    EXPECT_EQ(readTypedFile(typed, kLargestFileSize).status, FileBytes::Status::CannotOpen)
        << typed;
  }
  // The bound holds inside images too: nothing larger is read.
  const FileBytes bounded = readTypedFile("DSKA0000.IMG/ALL.A1A", 1000);
  EXPECT_EQ(bounded.status, FileBytes::Status::TooLarge);
  // A file over the bound yields no bytes at all, not its first 1000.
  EXPECT_TRUE(bounded.bytes.empty());
}

// Short names hold the disk's own bytes (code page 437), long names UTF-8; either is typed
// as the listing shows it.
TEST(TypedFiles, NamesBeyondAsciiAreTypedAsTheyAreShown) {
  test::ScopedWorkDir dir;
  // The byte 8E is a capital A with two dots in code page 437, and U+00C4 is the same letter in
  // the long name. The two files hold different bytes, 1 and 2, so opening the wrong one shows.
  const std::vector<fixtures::FloppyEntry> entries = {
      {"", "\x8eRGER.A1V", u"", Bytes(100, 1)},
      {"", "APFEL~1.A1V", u"\u00c4pfel.A1V", Bytes(100, 2)},
  };
  putFile("DISK.IMG", fixtures::buildFloppy(fixtures::kFloppy720K, entries));
  EXPECT_EQ(readTypedFile("DISK.IMG/\x8erger.a1v", kLargestFileSize).bytes, Bytes(100, 1));
  EXPECT_EQ(readTypedFile("DISK.IMG/\x8epfel.a1v", kLargestFileSize).bytes, Bytes(100, 2));
  // The second file answers to its short name too.
  EXPECT_EQ(readTypedFile("DISK.IMG/apfel~1.a1v", kLargestFileSize).bytes, Bytes(100, 2));
}

// A damaged disk never costs more than the file it damages: that file cannot be opened, the
// others still read, and a damaged boot sector makes the image an ordinary file.
TEST(TypedFiles, DamageInsideAnImageMakesAFileThatCannotBeOpened) {
  test::ScopedWorkDir dir;
  const test::KeyboardDisk disk = test::makeKeyboardDisk("DISK.IMG", 1440, 50);
  // The undamaged bytes are kept, and places to damage are worked out from them once, before any
  // case runs.
  const Bytes good = fileBytes("DISK.IMG");
  const auto image = FatImage::parse(good);
  ASSERT_TRUE(image);
  const FatGeometry& g = image->geometry();
  const std::uint32_t lead = image->find("LEAD.A1V")->firstCluster;
  // The highest cluster number on the disk, so last + 9 and last + 100 below point past its end.
  const std::uint32_t last = g.lastCluster();
  // Where LEAD.A1V's entry lies in the root folder.
  const std::string_view leadName = "LEAD    A1V";
  // A folder entry holds its short name as eleven bytes, eight for the name padded with spaces and
  // three for the extension, without the dot. Searching the root folder for those bytes therefore
  // finds the start of the entry.
  const auto root = good.begin() + static_cast<std::ptrdiff_t>(g.rootOffset());
  const std::size_t leadEntry =
      g.rootOffset() +
      static_cast<std::size_t>(std::search(root, root + static_cast<std::ptrdiff_t>(g.rootBytes()),
                                           leadName.begin(), leadName.end()) -
                               root);
  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
    // Whether SUB/DEEP.A1V must still read. It is false for the last two cases, where the harm is
    // not confined to one file's chain or entry.
    bool othersRead;
  } cases[] = {
      {"chain loops", [&](Bytes& b) { fixtures::setFatEntry(b, g, lead + 3, lead); }, true},
      {"chain runs off the disk", [&](Bytes& b) { fixtures::setFatEntry(b, g, lead, last + 9); },
       true},
      {"chain reaches a free cluster", [&](Bytes& b) { fixtures::setFatEntry(b, g, lead, 0); },
       true},
      {"entry points outside",
       [&](Bytes& b) {
         // The span starts at the entry because the field's place is counted from there.
         fixtures::writeField(std::span(b).subspan(leadEntry), fat::entry::kFirstCluster,
                              last + 100);
       },
       true},
      {"entry's size beyond the disk",
       [&](Bytes& b) {
         // The size is sixteen short of 2^32, so a reader that added 511 in 32 bits to round up to
         // whole sectors would wrap round to 495 and take the file for a tiny one.
         fixtures::writeField(std::span(b).subspan(leadEntry), fat::entry::kFileSize, 0xFFFFFFF0);
       },
       true},
      {"image cut inside the file", [&](Bytes& b) { b.resize(g.dataOffset() + 1024); }, false},
      {"boot sector wiped", [](Bytes& b) { std::fill_n(b.begin(), 512, 0); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so the damage does not add up from one case to the next.
    Bytes damaged = good;
    c.damage(damaged);
    putFile("DISK.IMG", damaged);
    EXPECT_EQ(readTypedFile("DISK.IMG/LEAD.A1V", kLargestFileSize).status,
              FileBytes::Status::CannotOpen);
    const FileBytes other = readTypedFile("DISK.IMG/SUB/DEEP.A1V", kLargestFileSize);
    // Compared both ways: where othersRead is false, a file that still reads is a failure too.
    EXPECT_EQ(other.status == FileBytes::Status::Read, c.othersRead);
    if (c.othersRead) {
      EXPECT_EQ(other.bytes, contentsOf(disk, "SUB/DEEP.A1V"));
    }
  }
}

TEST_F(TypedFilesTest, WritesGoWhereThePathLeads) {
  const Bytes bytes = fixtures::voiceFileBytes(fixtures::makeVoiceFile("N", 60, false));
  // Writes into the images get a real runner. The plain writes further down get a fake one, whose
  // empty list of requests shows that they never turned to it.
  SpawnRunner runner;
  // The result is an error code, which counts as false when the write succeeded.
  ASSERT_FALSE(writeTypedFile("dska0000.img/sub/new.a1v", bytes, runner));
  ASSERT_FALSE(writeTypedFile("disks/DSKA0001.IMA/New.A1V", bytes, runner));
  ASSERT_FALSE(writeTypedFile("HARDDISK/LEAD.A1V", bytes, runner));
  // The images are read back with another reader first, so a mistake shared by the writing and
  // reading code under test would not hide itself.
  EXPECT_EQ(test::ToolImage(fileBytes("DSKA0000.IMG")).copyOut("SUB/NEW.A1V"), bytes);
  EXPECT_EQ(test::ToolImage(fileBytes("Disks/dska0001.ima")).copyOut("NEW.A1V"), bytes);
  EXPECT_EQ(test::ToolImage(fileBytes("harddisk")).copyOut("LEAD.A1V"), bytes);
  EXPECT_EQ(readTypedFile("DSKA0000.IMG/SUB/NEW.A1V", kLargestFileSize).bytes, bytes);
  // Beside the images, and in place of one named by itself, files are written as ever.
  test::FakeRunner unused;
  ASSERT_FALSE(writeTypedFile("disks/beside.a1v", bytes, unused));
  EXPECT_EQ(fileBytes("Disks/beside.a1v"), bytes);
  // Named by itself, the image is replaced whole by the voice file. It is no image afterwards, so
  // the checks of what lies inside it have to come before.
  ASSERT_FALSE(writeTypedFile("harddisk", bytes, unused));
  EXPECT_EQ(fileBytes("harddisk"), bytes);
  EXPECT_TRUE(unused.requests().empty());
}

TEST_F(TypedFilesTest, AFileThatIsNoImageTakesNoFileInside) {
  Bytes broken = fileBytes("DSKA0000.IMG");
  // Without its first 512 bytes, the boot sector, the file keeps its name and size but can no
  // longer be taken for a disk.
  std::fill_n(broken.begin(), 512, 0);
  putFile("BROKEN.IMG", broken);
  const Bytes bytes(36864, 3);
  test::FakeRunner runner;
  EXPECT_EQ(writeTypedFile("BROKEN.IMG/LEAD.A1V", bytes, runner),
            std::make_error_code(std::errc::not_a_directory));
  // The refusal comes before any work: the file is unchanged byte for byte and the runner was
  // asked for nothing.
  EXPECT_EQ(fileBytes("BROKEN.IMG"), broken);
  EXPECT_TRUE(runner.requests().empty());
}

}  // namespace
}  // namespace zem
