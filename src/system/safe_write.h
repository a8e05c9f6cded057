#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <system_error>

namespace zem {

/// The system calls a file replacement goes through, shaped as the calls themselves (-1 and
/// errno on failure), so that tests can make any one of them fail.
struct FileLayer {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<ssize_t(int fd, void* data, std::size_t size)> read;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;
  /// access(path, W_OK): whether the user may write an existing file.
  std::function<int(const char* path)> mayWrite;

  /// The real calls.
  static FileLayer system();
};

/// Puts the bytes in place of a file (following a symbolic link to the file it names) so that
/// a failure at any step leaves the old file as it was: a new file in the same folder is
/// written, synced and read back first, then renamed over the old one, whose permission bits
/// it keeps. The error of the step that failed; none on success.
std::error_code replaceFile(const std::filesystem::path& target,
                            std::span<const std::uint8_t> bytes, const FileLayer& files);

/// Puts the bytes in place of the file a typed path (code page 437 text) names: a file whose
/// name differs only in case is the one replaced, and keeps its name. The error; none on success.
std::error_code replaceTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                                 const FileLayer& files = FileLayer::system());

}  // namespace zem
