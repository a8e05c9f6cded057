#include "storage/disk_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "images/boot_sector.h"
#include "images/fat_layout.h"
#include "system/file_descriptor.h"
#include "system/file_errors.h"

namespace zem {

namespace {

// A plain file no larger than any image we read.
bool plainFileOfAnImagesSize(const struct stat& info) {
  return S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= kLargestImageSize;
}

// Why the file is no disk image: nothing when it is one; the system's reason when it cannot be
// looked at, opened or read; ENOTDIR ("Not a directory": it cannot stand for a folder) when it
// is a file of another kind.
std::error_code whyNoImage(const std::filesystem::path& path) {
  const std::error_code notAnImage = std::make_error_code(std::errc::not_a_directory);
  // Listings ask this of every file in a folder: anything but a plain file is never opened,
  // since opening a device may do something (a tape rewinds, a watchdog is armed).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return lastError();
  if (!plainFileOfAnImagesSize(info)) return notAnImage;
  // As readWholeFile opens: should a pipe take the file's place meanwhile, the open does not
  // wait for a writer.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd || ::fstat(fd.get(), &info) != 0) return lastError();
  if (!plainFileOfAnImagesSize(info)) return notAnImage;
  std::array<std::uint8_t, fat::boot::kSize> sector{};
  const ssize_t got = ::pread(fd.get(), sector.data(), sector.size(), 0);
  if (got < 0) return lastError();
  if (got != static_cast<ssize_t>(sector.size()) ||
      !readBootSector(sector, static_cast<std::uint64_t>(info.st_size))) {
    return notAnImage;
  }
  return {};
}

}  // namespace

bool isDiskImage(const std::filesystem::path& path) {
  return !whyNoImage(path);
}

Expected<FatImage, ImageOpenFailure> openDiskImage(const std::filesystem::path& path) {
  const ImageOpenFailure notAnImage{FileBytes::Status::CannotOpen,
                                    std::make_error_code(std::errc::not_a_directory)};
  // A large file that is no image is not read at all.
  if (const std::error_code why = whyNoImage(path)) {
    return ImageOpenFailure{FileBytes::Status::CannotOpen, why};
  }
  FileBytes file = readWholeFile(path, kLargestImageSize);
  // A file that cannot be opened or read after all keeps its reason; one grown too large since
  // it was looked at is no image.
  if (file.status == FileBytes::Status::ReadFailed ||
      file.status == FileBytes::Status::CannotOpen) {
    return ImageOpenFailure{file.status, file.error};
  }
  if (file.status != FileBytes::Status::Read) return notAnImage;
  auto image = FatImage::parse(std::move(file.bytes));
  if (!image) return notAnImage;
  return *std::move(image);
}

}  // namespace zem
