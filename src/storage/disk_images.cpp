#include "storage/disk_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "images/boot_sector.h"
#include "images/fat_layout.h"

namespace zem {

namespace {

// A plain file no larger than any image we read.
bool plainFileOfAnImagesSize(const struct stat& info) {
  return S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= kLargestImageSize;
}

}  // namespace

bool isDiskImage(const std::filesystem::path& path) {
  // Listings ask this of every file in a folder: anything but a plain file is never opened,
  // since opening a device may do something (a tape rewinds, a watchdog is armed).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !plainFileOfAnImagesSize(info)) return false;
  // As readWholeFile opens: should a pipe take the file's place meanwhile, the open does not
  // wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<std::uint8_t, fat::boot::kSize> sector{};
  const bool read =
      ::fstat(fd, &info) == 0 && plainFileOfAnImagesSize(info) &&
      ::pread(fd, sector.data(), sector.size(), 0) == static_cast<ssize_t>(sector.size());
  ::close(fd);
  return read && readBootSector(sector, static_cast<std::uint64_t>(info.st_size));
}

Expected<FatImage, ImageOpenFailure> openDiskImage(const std::filesystem::path& path) {
  const ImageOpenFailure notAnImage{FileBytes::Status::CannotOpen,
                                    std::make_error_code(std::errc::not_a_directory)};
  // A large file that is no image is not read at all.
  if (!isDiskImage(path)) return notAnImage;
  FileBytes file = readWholeFile(path, kLargestImageSize);
  if (file.status == FileBytes::Status::ReadFailed)
    return ImageOpenFailure{file.status, file.error};
  if (file.status != FileBytes::Status::Read) return notAnImage;
  auto image = FatImage::parse(std::move(file.bytes));
  if (!image) return notAnImage;
  return *std::move(image);
}

}  // namespace zem
