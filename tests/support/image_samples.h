#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/image_tools.h"

// The files the image tests put on every disk they make with the DOS tools.
namespace zem::test {

/// A file put on a disk: where and what.
struct SampleFile {
  std::string path;
  std::vector<std::uint8_t> contents;
};

/// Fills a fresh image: voice files in the root under short, long and lower-case names, an
/// empty file, a sub-folder with a folder inside, a folder of 20 long names that needs more
/// than one cluster, and "SPLIT.BIN", written into the gap a deleted file left so that its
/// chain is not contiguous. Gives the files on the disk afterwards, in no particular order.
std::vector<SampleFile> fillWithSamples(ToolImage& image);

/// The one sample whose chain jumps over another file.
inline constexpr const char* kFragmentedSample = "SPLIT.BIN";

}  // namespace zem::test
