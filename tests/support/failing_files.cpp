/*
 * Builds a file layer in which each function first asks fails whether its call is the one to
 * break; that call gives -1 with errno set and never reaches the system, and the others are passed
 * on. The functions hold a pointer to the object, so it must outlive every use of the layer.
 */
#include "support/failing_files.h"

#include <cerrno>

namespace zem::test {

FailingFiles::FailingFiles(FileCall kind, int nth, int error)
    : kind_(kind), nth_(nth), error_(error) {
  const FileLayer real = FileLayer::system();
  layer_ = {
      [this, real](const char* path, int flags, mode_t mode) {
        return fails(FileCall::Open) ? -1 : real.open(path, flags, mode);
      },
      [this, real](int fd, const void* data, std::size_t size) -> ssize_t {
        return fails(FileCall::Write) ? -1 : real.write(fd, data, size);
      },
      [this, real](int fd, void* data, std::size_t size) -> ssize_t {
        return fails(FileCall::Read) ? -1 : real.read(fd, data, size);
      },
      [this, real](int fd) { return fails(FileCall::Fsync) ? -1 : real.fsync(fd); },
      [this, real](const char* from, const char* to) {
        return fails(FileCall::Rename) ? -1 : real.rename(from, to);
      },
      [this, real](const char* path) {
        return fails(FileCall::MayWrite) ? -1 : real.mayWrite(path);
      },
      [this, real](int fd, uid_t owner, gid_t group) {
        return fails(FileCall::Chown) ? -1 : real.chown(fd, owner, group);
      },
  };
}

bool FailingFiles::fails(FileCall kind) {
  if (kind_ != FileCall::Any && kind_ != kind) return false;
  // The count runs on past nth, so one call fails at most: with nth 2, the first and third go
  // through.
  if (++calls_ != nth_) return false;
  errno = error_;
  return true;
}

}  // namespace zem::test
