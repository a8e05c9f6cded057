// Disk images as folders, against the same files in a plain folder: a listing, a load, a write
// (docs/performance.md). The image is a 1.44 MB floppy built by tools/fat_image_builder; the
// write runs the real mcopy, so mtools must be installed. Run with
// `build/typed_files_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true`
// and quote the medians.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/fat_image.h"
#include "library/voice_file_format.h"
#include "storage/typed_files.h"
#include "storage/typed_listing.h"
#include "system/file_bytes.h"
#include "system/spawn_runner.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using zem::fixtures::FloppyEntry;

constexpr int kStickImages = 100;

Bytes pattern(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  zem::fixtures::fillPattern(bytes, seed);
  return bytes;
}

// A keyboard owner's floppy, as image_bench has it: voice files, a song, an all file, a folder.
std::vector<FloppyEntry> floppyFiles() {
  return {
      {"", "OLD", u"", {}, true},
      {"", "LEAD.A1V", u"", pattern(36864, 1)},
      {"", "PADS.A1V", u"", pattern(36864, 2)},
      {"", "STRING~1.A1V", u"Strings and Choirs.A1V", pattern(53248, 3)},
      {"", "DEMO.A1S", u"", pattern(120000, 4)},
      {"", "ALLVOI~1.A1A", u"All voices of 1998.A1A", pattern(3 * 34464 + 64, 5)},
      {"OLD", "BRASS.A1V", u"", pattern(36864, 6)},
  };
}

void put(const fs::path& path, const Bytes& bytes) {
  if (zem::writeWholeFile(path, bytes)) throw std::runtime_error("cannot write " + path.string());
}

// A folder under the temporary folder, made once: the floppy as DSKA0000.IMG, the same files in
// plain/, and a stick of a hundred images with ten voice files beside them.
class Scene {
 public:
  Scene() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("zembrava-bench-" + std::to_string(seed()));
    fs::create_directories(root_ / "plain" / "OLD");
    fs::create_directories(root_ / "stick");
    const Bytes image = zem::fixtures::buildFloppy(zem::fixtures::kFloppy1440K, floppyFiles());
    put(root_ / "DSKA0000.IMG", image);
    for (const FloppyEntry& file : floppyFiles()) {
      if (file.isFolder) continue;
      const fs::path folder = root_ / "plain" / file.folder;
      put(folder / file.shortName, file.contents);
    }
    for (int i = 0; i < kStickImages; ++i) {
      put(root_ / "stick" / ("DSKA" + std::to_string(1000 + i).substr(1) + ".IMG"), image);
    }
    for (int i = 0; i < 10; ++i) {
      put(root_ / "stick" / ("VOICE" + std::to_string(i) + ".A1V"), pattern(36864, 10 + i));
    }
  }
  ~Scene() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  std::string path(std::string_view inside) const { return (root_ / inside).string(); }

 private:
  fs::path root_;
};

const Scene& scene() {
  static const Scene made;
  return made;
}

void list(benchmark::State& state, std::string_view pattern, zem::ImagesListed images) {
  const std::string typed = scene().path(pattern);
  for (auto _ : state) {
    const auto contents = zem::listTypedPattern(typed, images);
    if (contents.error || contents.entries.empty()) throw std::logic_error("nothing listed");
    benchmark::DoNotOptimize(contents);
  }
}

void load(benchmark::State& state, std::string_view path) {
  const std::string typed = scene().path(path);
  for (auto _ : state) {
    const zem::FileBytes file = zem::readTypedFile(typed, zem::kLargestFileSize);
    if (file.status != zem::FileBytes::Status::Read) throw std::logic_error("not read");
    benchmark::DoNotOptimize(file);
  }
}

void write(benchmark::State& state, std::string_view path) {
  const std::string typed = scene().path(path);
  const Bytes bytes = pattern(36864, 99);
  zem::SpawnRunner runner;
  for (auto _ : state) {
    if (const std::error_code error = zem::writeTypedFile(typed, bytes, runner)) {
      state.SkipWithError(error.message().c_str());
      break;
    }
  }
}

void listFolder(benchmark::State& state) {
  list(state, "plain/*.A1*", zem::ImagesListed::Matching);
}
void listImage(benchmark::State& state) {
  list(state, "DSKA0000.IMG/*.A1*", zem::ImagesListed::Matching);
}
// Load File's listing on a stick: every one of the hundred images is looked into.
void listStickWithImages(benchmark::State& state) {
  list(state, "stick/*.a1*", zem::ImagesListed::All);
}
void listStickWithoutImages(benchmark::State& state) {
  list(state, "stick/*.a1*", zem::ImagesListed::Matching);
}
void loadFromFolder(benchmark::State& state) {
  load(state, "plain/LEAD.A1V");
}
void loadFromImage(benchmark::State& state) {
  load(state, "DSKA0000.IMG/LEAD.A1V");
}
void loadFromImageFolder(benchmark::State& state) {
  load(state, "DSKA0000.IMG/old/brass.a1v");
}
void writeToFolder(benchmark::State& state) {
  write(state, "plain/NEW.A1V");
}
void writeIntoImage(benchmark::State& state) {
  write(state, "DSKA0000.IMG/NEW.A1V");
}

BENCHMARK(listFolder);
BENCHMARK(listImage);
BENCHMARK(listStickWithoutImages);
BENCHMARK(listStickWithImages);
BENCHMARK(loadFromFolder);
BENCHMARK(loadFromImage);
BENCHMARK(loadFromImageFolder);
BENCHMARK(writeToFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(writeIntoImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
