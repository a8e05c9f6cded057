#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace zem {

/// An unnamed temporary file in $TMPDIR (/tmp without it) that bytes are written to and then
/// read back, so that a long list need not stand in memory. It goes with the object (or the
/// program). Every failure, a full disk's say, throws std::system_error whose text begins
/// "temporary file".
class SpillFile {
 public:
  SpillFile();
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  void write(std::span<const std::byte> bytes);
  /// Writes out what waits in the buffer and goes back to the first byte, for reading.
  void rewind();
  /// Reads the next bytes.size() bytes: all of them, or throws.
  void read(std::span<std::byte> bytes);
  /// The bytes written so far.
  std::uint64_t size() const { return size_; }

 private:
  [[noreturn]] void fail() const;

  std::FILE* file_;
  std::uint64_t size_ = 0;
};

}  // namespace zem
