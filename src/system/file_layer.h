#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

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
  /// fchown(fd, owner, group): gives the new file the owner and group of the one it replaces.
  std::function<int(int fd, uid_t owner, gid_t group)> chown;

  /// The real calls.
  static FileLayer system();
};

}  // namespace zem
