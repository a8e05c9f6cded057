#include "images/image_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "images/image_check.h"
#include "images/image_errors.h"
#include "support/failing_files.h"
#include "support/image_samples.h"
#include "support/image_tools.h"
#include "support/scoped_variable.h"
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
using test::ScopedVariable;
using test::ToolImage;

constexpr const char* kImage = "DSKA0000.IMG";
constexpr std::size_t kKilobyte = 1024;

Bytes voiceFile(std::uint32_t seed) {
  return fixtures::voiceFileBytes(fixtures::makeVoiceFile("W", seed, false));
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A runner that hands each request to a check before a real run.
class WatchedRunner : public ProgramRunner {
 public:
  explicit WatchedRunner(std::function<void(const ProgramRequest&)> watch)
      : watch_(std::move(watch)) {}
  ProgramResult run(const ProgramRequest& request) override {
    watch_(request);
    return real_.run(request);
  }

 private:
  std::function<void(const ProgramRequest&)> watch_;
  SpawnRunner real_;
};

struct Disk {
  const char* name;
  std::uint32_t kilobytes;
  std::vector<std::string> mkfsOptions;
};

void PrintTo(const Disk& disk, std::ostream* out) {  // NOLINT(readability-identifier-naming)
  *out << disk.name;
}

const Disk kDisks[] = {
    {"Floppy720K", 720, {}},
    {"Floppy1440K", 1440, {}},
    {"Sectors1024", 1440, {"-S", "1024"}},
    {"Fat16Of16M", 16384, {"-F", "16"}},
};

// A disk made and filled by the DOS tools, saved as DSKA0000.IMG in a working folder of its
// own.
class ImageWriterTest : public ::testing::Test {
 protected:
  void makeDisk(std::uint32_t kilobytes = 1440, const std::vector<std::string>& options = {}) {
    ToolImage tool(kilobytes, options);
    samples = test::fillWithSamples(tool);
    putFile(kImage, tool.bytes());
  }

  std::error_code write(const std::string& folder, const std::string& name, const Bytes& bytes,
                        const FileLayer& files = FileLayer::system()) {
    return writeIntoImage({kImage, folder, name}, bytes, runner, files);
  }

  // The image file as mtools reads it.
  ToolImage seenByMtools() const { return ToolImage(fileBytes(kImage)); }

  // Every sample still as it was.
  void expectSamplesKept(const ToolImage& seen) const {
    for (const test::SampleFile& sample : samples) {
      EXPECT_EQ(seen.copyOut(sample.path), sample.contents) << sample.path;
    }
  }

  test::ScopedWorkDir dir;
  SpawnRunner runner;
  std::vector<test::SampleFile> samples;
};

class ImageWriterDiskTest : public ImageWriterTest, public ::testing::WithParamInterface<Disk> {};

TEST_P(ImageWriterDiskTest, WritesAFileThatMtoolsReadsBack) {
  makeDisk(GetParam().kilobytes, GetParam().mkfsOptions);
  // A whole copy that a write ended by force left beside the image: the next write sweeps it.
  putFile(".zembrava-5.tmp", fileBytes(kImage));
  const Bytes first = voiceFile(1);
  const Bytes second = voiceFile(2);
  ASSERT_FALSE(write("", "new.a1v", first));
  ASSERT_FALSE(write("sub/inner", "Deep.A1V", second));
  // A folder with a long name is given to mtools by its short name.
  ASSERT_FALSE(write("many voices", "V.A1V", first));
  const ToolImage seen = seenByMtools();
  EXPECT_EQ(seen.copyOut("NEW.A1V"), first);
  EXPECT_EQ(seen.copyOut("SUB/INNER/DEEP.A1V"), second);
  EXPECT_EQ(seen.copyOut("Many Voices/V.A1V"), first);
  const std::vector<std::string> paths = seen.filePaths();
  // mdir gives each under its upper-case 8.3 name alone.
  for (const char* path : {"NEW.A1V", "SUB/INNER/DEEP.A1V", "Many Voices/V.A1V"}) {
    EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1) << path;
  }
  EXPECT_EQ(paths.size(), samples.size() + 3);
  expectSamplesKept(seen);
  const auto image = FatImage::parse(fileBytes(kImage));
  ASSERT_TRUE(image);
  EXPECT_FALSE(checkImage(*image));
  EXPECT_EQ(namesIn("."), std::set<std::string>{kImage}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Disks, ImageWriterDiskTest, testing::ValuesIn(kDisks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ImageWriterTest, ReplacesTheFileOfThatNameFoundWithoutRegardToCase) {
  makeDisk();
  // "readme.txt" is a short name in small letters; "A long voice name.a1v" has the short
  // name ALONGV~1.A1V.
  const Bytes bytes = voiceFile(3);
  ASSERT_FALSE(write("", "README.TXT", bytes));
  ASSERT_FALSE(write("", "alongv~1.a1v", bytes));
  ASSERT_FALSE(write("SUB", "lead.a1v", bytes));
  ASSERT_FALSE(write("SUB", "LEAD.A1V", voiceFile(4)));
  const ToolImage seen = seenByMtools();
  const std::vector<std::string> paths = seen.filePaths();
  for (const char* replaced : {"README.TXT", "ALONGV~1.A1V"}) {
    EXPECT_EQ(std::count(paths.begin(), paths.end(), replaced), 1) << replaced;
    EXPECT_EQ(seen.copyOut(replaced), bytes) << replaced;
  }
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "readme.txt"), 0);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "A long voice name.a1v"), 0);
  EXPECT_EQ(seen.copyOut("SUB/LEAD.A1V"), voiceFile(4));
  // Two replaced, one new.
  EXPECT_EQ(paths.size(), samples.size() + 1);
}

TEST_F(ImageWriterTest, KeepsTheImagesModeAndWritesThroughALink) {
  makeDisk();
  ASSERT_EQ(::chmod(kImage, 0604), 0);
  fs::create_symlink(kImage, "LINK.IMG");
  ASSERT_FALSE(writeIntoImage({"LINK.IMG", "", "X.A1V"}, voiceFile(5), runner));
  EXPECT_TRUE(fs::is_symlink("LINK.IMG"));
  EXPECT_EQ(seenByMtools().copyOut("X.A1V"), voiceFile(5));
  struct stat info {};
  ASSERT_EQ(::stat(kImage, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604);
}

// The keyboard's formatter, and some others, leave the drive geometry 0, which mtools
// refuses even though an image has no use for it.
TEST_F(ImageWriterTest, WritesIntoAnImageWithoutDriveGeometryAndKeepsItsBootSector) {
  makeDisk();
  Bytes bytes = fileBytes(kImage);
  fixtures::writeField(bytes, fat::boot::kSectorsPerTrack, 0);
  fixtures::writeField(bytes, fat::boot::kHeads, 0);
  putFile(kImage, bytes);
  ASSERT_FALSE(write("SUB", "ZERO.A1V", voiceFile(6)));
  const Bytes after = fileBytes(kImage);
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + fat::boot::kSize, bytes.begin()));
  const auto image = FatImage::parse(after);
  ASSERT_TRUE(image);
  EXPECT_FALSE(checkImage(*image));
  EXPECT_EQ(*image->read("SUB/ZERO.A1V"), voiceFile(6));
  // mtools agrees, once it is given a geometry to read by.
  Bytes forMtools = after;
  fixtures::writeField(forMtools, fat::boot::kSectorsPerTrack, 18);
  fixtures::writeField(forMtools, fat::boot::kHeads, 2);
  const ToolImage seen(forMtools);
  EXPECT_EQ(seen.copyOut("SUB/ZERO.A1V"), voiceFile(6));
  expectSamplesKept(seen);
}

// Nothing the user's environment says reaches mtools: a ~/.mtoolsrc and an MTOOLSRC that
// mtools would choke on, and settings that would change the names it writes.
TEST_F(ImageWriterTest, MtoolsSeesNoConfigurationOfTheUsers) {
  makeDisk();
  fs::create_directory("home");
  std::ofstream("home/.mtoolsrc") << "this is no configuration\n";
  std::ofstream("mtoolsrc") << "neither is this\n";
  std::optional<ProgramRequest> seen;
  WatchedRunner watched([&seen](const ProgramRequest& request) {
    seen = request;
    // The configuration it is given is there, and empty.
    const std::string given = request.environment.back().substr(std::string("MTOOLSRC=").size());
    EXPECT_EQ(fs::file_size(given), 0u);
  });
  {
    const ScopedVariable home("HOME", fs::absolute("home").string());
    const ScopedVariable usersConfig("MTOOLSRC", fs::absolute("mtoolsrc").string());
    const ScopedVariable lowerCase("MTOOLS_LOWER_CASE", "1");
    const ScopedVariable noTail("MTOOLS_NAME_NUMERIC_TAIL", "0");
    ASSERT_FALSE(writeIntoImage({kImage, "SUB", "iso.a1v"}, voiceFile(7), watched));
    // A name that would be an option anywhere but after "::" is a name like any other.
    ASSERT_FALSE(writeIntoImage({kImage, "", "-o"}, voiceFile(8), watched));
  }
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->arguments[5], "::-O");
  EXPECT_EQ(seen->program, "mcopy");
  EXPECT_FALSE(seen->inheritEnvironment);
  ASSERT_EQ(seen->environment.size(), 2u);
  const std::string config = seen->environment[1].substr(std::string("MTOOLSRC=").size());
  EXPECT_EQ(seen->environment[0], "HOME=" + config);
  EXPECT_TRUE(fs::path(config).is_absolute());
  ASSERT_EQ(seen->arguments.size(), 6u);
  EXPECT_EQ(seen->arguments[0], "-i");
  EXPECT_TRUE(fs::path(seen->arguments[1]).is_absolute());
  EXPECT_TRUE(seen->timeoutSeconds);
  const ToolImage result = seenByMtools();
  EXPECT_EQ(result.copyOut("SUB/ISO.A1V"), voiceFile(7));
  EXPECT_EQ(result.copyOut("-O"), voiceFile(8));
}

// Each way a write can fail, and what it says; the image stays as it was, byte for byte, and
// no temporary file is left.
struct Failure {
  const char* name;
  const char* folder;
  const char* file;
  std::function<void(Bytes&, const FatGeometry&)> damage;  // applied to the image first
  std::optional<ProgramResult> mtools;                     // the fake's answer; none: mtools
  std::error_code expected;
};

void PrintTo(const Failure& failure,  // NOLINT(readability-identifier-naming)
             std::ostream* out) {
  *out << failure.name;
}

ProgramResult ran(RunFailure failure, std::optional<int> status, std::string errors = {}) {
  ProgramResult result;
  result.failure = failure;
  result.exitStatus = status;
  result.errors = std::move(errors);
  return result;
}

const Failure kFailures[] = {
    {"LongName", "", "A long name.a1v", {}, {}, makeImageError(ImageWriteFault::NotShortName)},
    {"NineLetters", "", "ABCDEFGHI.A1V", {}, {}, makeImageError(ImageWriteFault::NotShortName)},
    {"Wildcard", "", "*.A1V", {}, {}, makeImageError(ImageWriteFault::NotShortName)},
    {"NoName", "SUB", "", {}, {}, makeImageError(ImageWriteFault::NotShortName)},
    {"NoSuchFolder",
     "NOPE",
     "X.A1V",
     {},
     {},
     std::make_error_code(std::errc::no_such_file_or_directory)},
    {"FolderIsAFile",
     "LEAD.A1V",
     "X.A1V",
     {},
     {},
     std::make_error_code(std::errc::not_a_directory)},
    {"NameIsAFolder", "", "sub", {}, {}, std::make_error_code(std::errc::is_a_directory)},
    {"FatCopiesDiffer",
     "",
     "X.A1V",
     [](Bytes& bytes, const FatGeometry& g) { fixtures::setFatEntry(bytes, g, 2000, 0xFF7, 1); },
     {},
     makeImageError(ImageWriteFault::Damaged)},
    {"LostCluster",
     "",
     "X.A1V",
     [](Bytes& bytes, const FatGeometry& g) { fixtures::setFatEntry(bytes, g, 2000, 0xFFF); },
     {},
     makeImageError(ImageWriteFault::Damaged)},
    // The boot sector is sound but both FATs and the root are zeroed: no chain is broken, and
    // yet it is no FAT file system.
    {"FatsZeroed",
     "",
     "X.A1V",
     [](Bytes& bytes, const FatGeometry& g) {
       std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(g.fatOffset(0)),
                 bytes.begin() + static_cast<std::ptrdiff_t>(g.dataOffset()), 0);
     },
     {},
     makeImageError(ImageWriteFault::Damaged)},
    {"Truncated",
     "",
     "X.A1V",
     [](Bytes& bytes, const FatGeometry&) { bytes.resize(400000); },
     {},
     makeImageError(ImageWriteFault::Damaged)},
    {"MtoolsMissing",
     "",
     "X.A1V",
     {},
     ran(RunFailure::NotFound, {}),
     makeImageError(ImageWriteFault::ToolsMissing)},
    {"MtoolsRefuses",
     "",
     "X.A1V",
     {},
     ran(RunFailure::None, 1, "something odd\n"),
     makeImageError(ImageWriteFault::ToolFailed)},
    {"MtoolsSaysDiskFull",
     "",
     "X.A1V",
     {},
     ran(RunFailure::None, 1, "Disk full\n"),
     makeImageError(ImageWriteFault::ImageFull)},
    {"MtoolsTooSlow",
     "",
     "X.A1V",
     {},
     ran(RunFailure::TimedOut, {}),
     makeImageError(ImageWriteFault::ToolTimedOut)},
    {"MtoolsLeftTheImageAsItWas",
     "",
     "X.A1V",
     {},
     ran(RunFailure::None, 0),
     makeImageError(ImageWriteFault::WrittenBadly)},
};

class ImageWriteFailureTest : public ImageWriterTest,
                              public ::testing::WithParamInterface<Failure> {};

TEST_P(ImageWriteFailureTest, LeavesTheImageAsItWas) {
  const Failure& failure = GetParam();
  makeDisk();
  if (failure.damage) {
    Bytes bytes = fileBytes(kImage);
    failure.damage(bytes, *readBootSector(bytes));
    putFile(kImage, bytes);
  }
  const Bytes before = fileBytes(kImage);
  test::FakeRunner fake;
  if (failure.mtools) fake.answer(*failure.mtools);
  ProgramRunner& used = failure.mtools ? static_cast<ProgramRunner&>(fake) : runner;
  const std::error_code error =
      writeIntoImage({kImage, failure.folder, failure.file}, voiceFile(8), used);
  EXPECT_EQ(error, failure.expected) << error.message();
  EXPECT_EQ(fileBytes(kImage), before);
  EXPECT_EQ(namesIn("."), std::set<std::string>{kImage});
}

INSTANTIATE_TEST_SUITE_P(Failures, ImageWriteFailureTest, testing::ValuesIn(kFailures),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ImageWriterTest, AFullImageIsRefusedBeforeMtoolsRuns) {
  ToolImage tool(720);
  // 720 KB less a few clusters: a voice file no longer fits.
  std::vector<std::uint8_t> filler(tool.bytesFree() - kKilobyte * 20, 0x55);
  tool.copyIn("FILLER.BIN", filler);
  putFile(kImage, tool.bytes());
  const Bytes before = fileBytes(kImage);
  test::FakeRunner fake;
  EXPECT_EQ(writeIntoImage({kImage, "", "X.A1V"}, voiceFile(9), fake),
            makeImageError(ImageWriteFault::ImageFull));
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_EQ(fileBytes(kImage), before);
  // The clusters of the file it replaces count as free.
  const Bytes small(kKilobyte * 18, 1);
  tool.copyIn("SMALL.BIN", std::vector<std::uint8_t>(kKilobyte * 16, 2));
  putFile(kImage, tool.bytes());
  EXPECT_FALSE(writeIntoImage({kImage, "", "small.bin"}, small, runner));
  EXPECT_EQ(seenByMtools().copyOut("SMALL.BIN"), small);
}

TEST_F(ImageWriterTest, AWriteProtectedImageIsLeftAlone) {
  makeDisk();
  const Bytes before = fileBytes(kImage);
  test::FakeRunner fake;
  test::FailingFiles readOnly(test::FileCall::MayWrite, 1, EACCES);
  EXPECT_EQ(writeIntoImage({kImage, "", "X.A1V"}, voiceFile(10), fake, readOnly.layer()),
            std::make_error_code(std::errc::permission_denied));
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_EQ(fileBytes(kImage), before);
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(kImage, 0444), 0);
    EXPECT_EQ(write("", "X.A1V", voiceFile(10)),
              std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(fileBytes(kImage), before);
  }
}

TEST_F(ImageWriterTest, AFailureOfTheFinalReplaceLeavesTheImage) {
  makeDisk();
  const Bytes before = fileBytes(kImage);
  test::FailingFiles failing(test::FileCall::Rename, 1, EIO);
  EXPECT_EQ(write("", "X.A1V", voiceFile(11), failing.layer()),
            std::make_error_code(std::errc::io_error));
  EXPECT_TRUE(failing.failed());
  EXPECT_EQ(fileBytes(kImage), before);
  EXPECT_EQ(namesIn("."), std::set<std::string>{kImage});
}

// Another program (another copy, a second librarian) puts another image in the image's place,
// or writes into it, while the write is under way: at the final replace, as late as the file
// calls let a test get in before the rename. The other program's image is never overwritten.
TEST_F(ImageWriterTest, AnImageChangedDuringTheWriteIsLeftAsTheOtherProgramLeftIt) {
  const Bytes other = fixtures::buildFloppy(fixtures::kFloppy1440K, {});
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"put in its place",
       [&other] {
         putFile("OTHER.IMG", other);
         fs::rename("OTHER.IMG", kImage);
       }},
      {"written in place",
       [&other] {
         std::fstream(kImage, std::ios::binary | std::ios::in | std::ios::out)
             .write(reinterpret_cast<const char*>(other.data()),
                    static_cast<std::streamsize>(other.size()));
         // A time of its own, however coarse the file system's clock.
         const timespec longAgo[2] = {{1000, 0}, {1000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, kImage, longAgo, 0), 0);
       }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    makeDisk();
    ASSERT_EQ(fileBytes(kImage).size(), other.size());
    bool changed = false;
    FileLayer meanwhile = FileLayer::system();
    meanwhile.fsync = [&](int fd) {
      if (!changed) change.change();
      changed = true;
      return ::fsync(fd);
    };
    EXPECT_EQ(write("", "X.A1V", voiceFile(12), meanwhile),
              makeImageError(ImageWriteFault::ChangedMeanwhile));
    EXPECT_TRUE(changed);
    EXPECT_EQ(fileBytes(kImage), other);
    EXPECT_EQ(namesIn("."), std::set<std::string>{kImage});
  }
}

TEST(ImageWriteErrors, SayWhatToDo) {
  EXPECT_EQ(makeImageError(ImageWriteFault::ToolsMissing).message(),
            "mtools is not installed (apt install mtools)");
  EXPECT_EQ(makeImageError(ReadFault::ChainLoops).message(), "cluster chain loops");
  EXPECT_EQ(makeImageError(ReadFault::NotFound),
            std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace
}  // namespace zem
