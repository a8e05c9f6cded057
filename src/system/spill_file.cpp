#include "system/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zem {

namespace {

[[noreturn]] void failToMake(const std::string& folder) {
  throw std::system_error(errno, std::generic_category(), "temporary file in " + folder);
}

// An unnamed file in $TMPDIR, or in /tmp without it; a named one unlinked at once where the
// file system has no unnamed files.
std::FILE* unnamedFile() {
  const char* set = std::getenv("TMPDIR");
  const std::string folder = set != nullptr && *set != '\0' ? set : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    std::string name = folder + "/zembrava-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) failToMake(folder);
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
    failToMake(folder);
  }
  return file;
}

}  // namespace

SpillFile::SpillFile() : file_(unnamedFile()) {}

SpillFile::~SpillFile() {
  std::fclose(file_);
}

void SpillFile::write(std::span<const std::byte> bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
  size_ += bytes.size();
}

void SpillFile::rewind() {
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) fail();
}

void SpillFile::read(std::span<std::byte> bytes) {
  if (std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
}

void SpillFile::fail() const {
  // A short read at the end of the file sets no errno: the file is not what was written.
  const int error = std::ferror(file_) != 0 && errno != 0 ? errno : EIO;
  throw std::system_error(error, std::generic_category(), "temporary file");
}

}  // namespace zem
