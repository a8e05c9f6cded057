/*
 * Hands out a layer whose entries pass straight to the system calls, so that results and errno
 * reach the caller untouched. The lambdas must stay in the order the struct declares its members.
 */
#include "system/file_layer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zem {

FileLayer FileLayer::system() {
  return {
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      [](int fd, void* data, std::size_t size) { return ::read(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](const char* from, const char* to) { return ::rename(from, to); },
      [](const char* path) { return ::access(path, W_OK); },
      [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
  };
}

}  // namespace zem
