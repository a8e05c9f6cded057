#include "system/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "system/file_descriptor.h"
#include "system/file_errors.h"

namespace zem {

FileBytes readWholeFile(const std::filesystem::path& path, std::size_t limit) {
  // Without O_NONBLOCK a pipe would hold the program at the open; only plain files are read,
  // because a device such as /dev/zero never ends.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return {FileBytes::Status::CannotOpen, {}, lastError()};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return {FileBytes::Status::CannotOpen, {}, lastError()};
  if (S_ISDIR(info.st_mode)) {
    return {FileBytes::Status::CannotOpen, {}, std::make_error_code(std::errc::is_a_directory)};
  }
  if (!S_ISREG(info.st_mode)) return {FileBytes::Status::CannotOpen, {}, notRegularFileError()};
  constexpr std::size_t kChunk = 65536;
  const std::size_t most = limit + 1;
  FileBytes result{FileBytes::Status::Read, {}, {}};
  // Room for the whole file at once: a disk image of megabytes is then never moved as the
  // buffer grows. One that grows while it is read still reads whole.
  result.bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), most));
  while (result.bytes.size() < most) {
    const std::size_t had = result.bytes.size();
    const std::size_t wanted = std::min(kChunk, most - had);
    result.bytes.resize(had + wanted);
    const ssize_t got = ::read(file.get(), result.bytes.data() + had, wanted);
    const bool interrupted = got < 0 && errno == EINTR;
    if (got < 0 && !interrupted) return {FileBytes::Status::ReadFailed, {}, lastError()};
    result.bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) return result;
  }
  return {FileBytes::Status::TooLarge, {}, std::make_error_code(std::errc::file_too_large)};
}

std::error_code writeAll(int fd, std::span<const std::uint8_t> bytes, const FileLayer& files) {
  while (!bytes.empty()) {
    const ssize_t put = files.write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? lastError() : std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return {};
}

std::error_code writeWholeFile(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
  // As when reading: a pipe without a reader would hold the program at the open, and a
  // device is no place for a file.
  FileDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
  if (file.get() < 0) return lastError();
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return lastError();
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  if (const std::error_code error = writeAll(file.get(), bytes)) return error;
  if (file.close() != 0) return lastError();
  return {};
}

}  // namespace zem
