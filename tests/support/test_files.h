#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "images/fat_image.h"
#include "system/file_bytes.h"

// Files that a test puts in place and reads back.
namespace zem::test {

/// Makes the file anew with the bytes; a failure fails the test.
inline void putFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  ASSERT_FALSE(writeWholeFile(path, bytes)) << path;
}

/// The whole file (a disk image included); no bytes when it cannot be read.
inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  return readWholeFile(path, kLargestImageSize).bytes;
}

}  // namespace zem::test
