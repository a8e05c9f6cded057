#include "storage/disk_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "images/boot_sector.h"
#include "images/fat_layout.h"

namespace zem {

bool isDiskImage(const std::filesystem::path& path) {
  // As readWholeFile opens: a pipe would hold the program at the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  std::array<std::uint8_t, fat::boot::kSize> sector{};
  const bool plainFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         static_cast<std::uint64_t>(info.st_size) <= kLargestImageSize;
  const bool read = plainFile && ::pread(fd, sector.data(), sector.size(), 0) ==
                                     static_cast<ssize_t>(sector.size());
  ::close(fd);
  return read && readBootSector(sector, static_cast<std::uint64_t>(info.st_size));
}

Expected<FatImage, FileBytes::Status> openDiskImage(const std::filesystem::path& path) {
  // A large file that is no image is not read at all.
  if (!isDiskImage(path)) return FileBytes::Status::CannotOpen;
  FileBytes file = readWholeFile(path, kLargestImageSize);
  if (file.status == FileBytes::Status::ReadFailed) return file.status;
  if (file.status != FileBytes::Status::Read) return FileBytes::Status::CannotOpen;
  auto image = FatImage::parse(std::move(file.bytes));
  if (!image) return FileBytes::Status::CannotOpen;
  return *std::move(image);
}

}  // namespace zem
