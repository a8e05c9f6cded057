/*
 * Fills a disk image with sample files through ToolImage and returns what was put there, so that a
 * test can compare each path and its bytes. Contents are patterns made from a size and a seed.
 */
#include "support/image_samples.h"

#include "testing/fixture_builders.h"

namespace zem::test {
namespace {

std::vector<std::uint8_t> patternOf(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  fixtures::fillPattern(bytes, seed);
  return bytes;
}

}  // namespace

std::vector<SampleFile> fillWithSamples(ToolImage& image) {
  constexpr int kManyFiles = 20;
  // Larger than a cluster on every disk the tests make, so that each file takes several.
  constexpr std::size_t kGapSize = 8192;
  std::vector<SampleFile> files = {
      {"LEAD.A1V", patternOf(36864, 1)},
      {"A long voice name.a1v", patternOf(53248, 2)},
      {"readme.txt", patternOf(300, 3)},
      {"EMPTY.A1V", {}},
      {"SUB/Strings and Pads.A1V", patternOf(36864, 4)},
      {"SUB/INNER/SONG1.A1S", patternOf(70000, 5)},
  };
  for (int i = 0; i < kManyFiles; ++i) {
    // Sizes run from 100 to 119 and seeds from 10 to 29, so two files mixed up would differ in
    // length.
    files.push_back(
        {"Many Voices/Voice number " + std::to_string(i) + ".a1v",
         patternOf(100 + static_cast<std::size_t>(i), 10 + static_cast<std::uint32_t>(i))});
  }
  image.makeFolders({"SUB", "SUB/INNER", "Many Voices"});
  for (const SampleFile& file : files) image.copyIn(file.path, file.contents);

  const SampleFile before{"FRAG1.BIN", patternOf(kGapSize, 40)};
  const SampleFile after{"FRAG2.BIN", patternOf(kGapSize, 41)};
  const SampleFile split{kFragmentedSample, patternOf(3 * kGapSize, 42)};
  // The order makes the gap: GAP.BIN is removed only once FRAG2.BIN lies behind it. SPLIT.BIN
  // needs 24576 bytes and the gap has 8192, so the rest must go elsewhere.
  image.copyIn(before.path, before.contents);
  image.copyIn("GAP.BIN", patternOf(kGapSize, 43));
  image.copyIn(after.path, after.contents);
  image.remove("GAP.BIN");
  image.copyIn(split.path, split.contents);
  files.insert(files.end(), {before, after, split});
  return files;
}

}  // namespace zem::test
