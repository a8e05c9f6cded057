/*
 * Checks which files readWholeFile takes and which it refuses, by size around a limit and by kind
 * of file. The test files have relative names, so each test first sets up a work directory to make
 * them in.
 */
#include "system/file_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "library/voice_file_format.h"
#include "support/session.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// A file of the size, all of whose bytes after the first are a hole: large ones cost nothing.
void makeFile(const fs::path& path, std::size_t size) {
  // O_TRUNC empties the file left by the case before, as the cases share one name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  if (size > 0) {
    ASSERT_EQ(::write(fd, "#", 1), 1);
  }
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

TEST(ReadWholeFile, UpToTheLimitWholeBeyondItRefused) {
  test::ScopedWorkDir dir;
  constexpr std::size_t kLimit = 100'000;
  // Sizes one below, at and one above the limit show an off-by-one in the comparison.
  const struct {
    std::size_t size;
    std::size_t limit;
    FileBytes::Status status;
  } cases[] = {
      {0, kLimit, FileBytes::Status::Read},
      {kLimit - 1, kLimit, FileBytes::Status::Read},
      {kLimit, kLimit, FileBytes::Status::Read},
      {kLimit + 1, kLimit, FileBytes::Status::TooLarge},
      {3 * kLimit, kLimit, FileBytes::Status::TooLarge},
      {kLargestFileSize, kLargestFileSize, FileBytes::Status::Read},
      {kLargestFileSize + 1, kLargestFileSize, FileBytes::Status::TooLarge},
      {200'000'000, kLargestFileSize, FileBytes::Status::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    makeFile("FILE", c.size);
    const FileBytes file = readWholeFile("FILE", c.limit);
    EXPECT_EQ(file.status, c.status);
    // A refused file gives no bytes, not even the part up to the limit.
    EXPECT_EQ(file.bytes.size(), c.status == FileBytes::Status::Read ? c.size : 0);
    if (c.size > 0 && c.status == FileBytes::Status::Read) {
      EXPECT_EQ(file.bytes[0], '#');
    }
  }
}

TEST(ReadWholeFile, OnlyPlainFilesAreRead) {
  test::ScopedWorkDir dir;
  fs::create_directory("FOLDER");
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  // Opening a pipe that nobody writes to can block, and /dev/zero has no end, so a reader that
  // took either could hang the test.
  for (const char* path : {"FOLDER", "PIPE", "/dev/zero", "MISSING"}) {
    EXPECT_EQ(readWholeFile(path, kLargestFileSize).status, FileBytes::Status::CannotOpen) << path;
  }
}

}  // namespace
}  // namespace zem
