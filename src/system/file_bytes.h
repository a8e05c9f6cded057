#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace zem {

/// The bytes of a whole file, or how reading it failed.
struct FileBytes {
  enum class Status {
    Read,        ///< bytes holds the whole file
    CannotOpen,  ///< missing, not a plain file, or not readable
    ReadFailed,  ///< opened, but a read failed part-way
  };
  Status status = Status::CannotOpen;
  std::vector<std::uint8_t> bytes;
  std::error_code error;  ///< why it could not be opened or read
};

/// Reads a whole plain file in one go.
FileBytes readWholeFile(const std::filesystem::path& path);

/// Creates a file anew (replacing one of that name) with the bytes; the error if that fails.
std::error_code writeWholeFile(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);

}  // namespace zem
