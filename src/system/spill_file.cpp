#include "system/spill_file.h"

#include <cerrno>
#include <system_error>

namespace zem {

SpillFile::SpillFile() : file_(std::tmpfile()) {
  if (file_ == nullptr) throw std::system_error(errno, std::generic_category(), "temporary file");
}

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
