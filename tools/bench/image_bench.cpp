// Reading a 1.44 MB floppy image in memory, as the librarian and the catalogue will, against
// copying the same files' bytes out of a plain buffer. Run with
// `build/image_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true` and
// quote the medians (docs/performance.md).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/fat_image.h"
#include "images/image_check.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace {

using zem::FatImage;
using zem::ImageBytes;
using zem::fixtures::FloppyEntry;

// What a keyboard owner's floppy holds: voice files with and without elements, a song, an all
// file, a folder of older voices; long names on some.
std::vector<FloppyEntry> floppyFiles() {
  const auto pattern = [](std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(size);
    zem::fixtures::fillPattern(bytes, seed);
    return bytes;
  };
  return {
      {"", "OLD", u"", {}, true},
      {"", "LEAD.A1V", u"", pattern(36864, 1)},
      {"", "PADS.A1V", u"", pattern(36864, 2)},
      {"", "STRING~1.A1V", u"Strings and Choirs.A1V", pattern(53248, 3)},
      {"", "DEMO.A1S", u"", pattern(120000, 4)},
      {"", "ALLVOI~1.A1A", u"All voices of 1998.A1A", pattern(3 * 34464 + 64, 5)},
      {"OLD", "BRASS.A1V", u"", pattern(36864, 6)},
      {"OLD", "ORGANS~1.A1V", u"Organs and Bells.A1V", pattern(36864, 7)},
  };
}

ImageBytes floppy() {
  return zem::fixtures::buildFloppy(zem::fixtures::kFloppy1440K, floppyFiles());
}

std::size_t fileBytes() {
  std::size_t total = 0;
  for (const FloppyEntry& file : floppyFiles()) total += file.contents.size();
  return total;
}

// The image is handed back after each run, so that no run pays for copying 1.44 MB.
template <typename Use>
void withImage(benchmark::State& state, Use use) {
  ImageBytes buffer = floppy();
  for (auto _ : state) {
    auto image = FatImage::parse(std::move(buffer));
    if (!image) throw std::logic_error("the benchmark floppy does not parse");
    use(*image);
    buffer = std::move(*image).takeBytes();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes()));
}

void readAll(const FatImage& image, const zem::ImageListing& folder) {
  for (const zem::DirEntry& entry : folder) {
    if (entry.isFolder()) {
      readAll(image, *image.list(entry));
    } else {
      benchmark::DoNotOptimize(image.read(entry));
    }
  }
}

void parseListRead(benchmark::State& state) {
  withImage(state, [](const FatImage& image) { readAll(image, image.root()); });
}

void parseReadByPath(benchmark::State& state) {
  const std::vector<std::string> paths = {"LEAD.A1V",
                                          "PADS.A1V",
                                          "Strings and Choirs.A1V",
                                          "demo.a1s",
                                          "All voices of 1998.A1A",
                                          "OLD/BRASS.A1V",
                                          "old/organs and bells.a1v"};
  withImage(state, [&paths](const FatImage& image) {
    for (const std::string& path : paths) benchmark::DoNotOptimize(image.read(path));
  });
}

// The catalogue's pass: every path and size, no contents.
struct Sizes : zem::ImageVisitor {
  std::uint64_t total = 0;
  void file(std::string_view path, const zem::DirEntry& entry) override {
    total += path.size() + entry.size;
  }
  void folder(std::string_view, const zem::DirEntry&) override {}
  void unreadable(std::string_view, zem::ReadFault) override {}
};

void parseWalk(benchmark::State& state) {
  withImage(state, [](const FatImage& image) {
    Sizes sizes;
    image.walk(sizes);
    benchmark::DoNotOptimize(sizes.total);
  });
}

void parseCheck(benchmark::State& state) {
  withImage(state, [](const FatImage& image) { benchmark::DoNotOptimize(zem::checkImage(image)); });
}

// The same files one after another in a plain buffer, each copied out into its own vector.
void plainBufferRead(benchmark::State& state) {
  std::vector<std::uint8_t> buffer;
  std::vector<std::size_t> sizes;
  for (const FloppyEntry& file : floppyFiles()) {
    buffer.insert(buffer.end(), file.contents.begin(), file.contents.end());
    sizes.push_back(file.contents.size());
  }
  for (auto _ : state) {
    auto at = buffer.begin();
    for (std::size_t size : sizes) {
      std::vector<std::uint8_t> copy(at, at + static_cast<std::ptrdiff_t>(size));
      benchmark::DoNotOptimize(copy);
      at += static_cast<std::ptrdiff_t>(size);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

BENCHMARK(parseListRead);
BENCHMARK(parseReadByPath);
BENCHMARK(parseWalk);
BENCHMARK(parseCheck);
BENCHMARK(plainBufferRead);

}  // namespace

BENCHMARK_MAIN();
