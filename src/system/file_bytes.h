#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "system/file_layer.h"

namespace zem {

/// The bytes of a whole file, or how reading it failed.
struct FileBytes {
  enum class Status {
    Read,        ///< bytes holds the whole file
    CannotOpen,  ///< missing, not a plain file, or not readable
    ReadFailed,  ///< opened, but a read failed part-way
    TooLarge,    ///< longer than the limit; bytes is empty
  };
  Status status = Status::CannotOpen;
  std::vector<std::uint8_t> bytes;
  std::error_code error;  ///< why it could not be opened or read
};

/// Reads a whole plain file in one go, if it is no longer than the limit. A longer one is read
/// only up to the limit and one byte more, also when it grows while it is read.
FileBytes readWholeFile(const std::filesystem::path& path, std::size_t limit);

/// Writes the bytes whole to an open file, a write cut short by a signal carried on; the error
/// if a write fails (io_error for one that takes no byte).
std::error_code writeAll(int fd, std::span<const std::uint8_t> bytes,
                         const FileLayer& files = FileLayer::system());

/// Creates a file anew (replacing one of that name) with the bytes; the error if that fails.
std::error_code writeWholeFile(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);

}  // namespace zem
