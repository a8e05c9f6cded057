#include "catalogue/scan_reading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "images/fat_image.h"

// The reader pool on its own: files stand in for by names, read by a stand-in that says which
// file it read, so that order, the threads and the memory budget show without a disk.
namespace zem::scan {
namespace {

std::vector<FileToRead> namedFiles(std::size_t count, std::uint64_t size = 1024) {
  std::vector<FileToRead> files;
  for (std::size_t i = 0; i < count; ++i) files.push_back({"file " + std::to_string(i), size});
  return files;
}

// A read that takes longer for some files than for others, so that workers finish out of turn.
ReadFile namedRead(const std::string& path) {
  for (std::size_t spin = std::hash<std::string>{}(path) % 200; spin > 0; --spin) {
    std::this_thread::yield();
  }
  ReadFile file;
  file.problem = path;
  return file;
}

// Every file handed on once, in the order given, each the one read for it.
void expectInOrder(const std::vector<std::string>& taken, std::size_t count) {
  ASSERT_EQ(taken.size(), count);
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(taken[i], "file " + std::to_string(i));
}

TEST(ReaderPool, HandsTheFilesOnInTheirOrderWithOneThreadOrEight) {
  const std::vector<FileToRead> files = namedFiles(300);
  for (const unsigned threads : {1U, 8U}) {
    SCOPED_TRACE(threads);
    std::vector<std::string> taken;
    std::mutex mutex;
    std::vector<std::thread::id> readers;
    ReaderPoolSeams seams;
    seams.read = [&](const std::string& path) {
      {
        const std::lock_guard lock(mutex);
        readers.push_back(std::this_thread::get_id());
      }
      return namedRead(path);
    };
    readInOrder(
        files, threads, [&](std::size_t, ReadFile&& file) { taken.push_back(file.problem); },
        seams);
    expectInOrder(taken, files.size());
    for (const std::thread::id reader : readers) EXPECT_NE(reader, std::this_thread::get_id());
  }
}

// A process limit lets no thread start, or only some: the files are read all the same, on the
// threads that started or else on the calling thread.
TEST(ReaderPool, ReadsOnTheThreadsThatCouldStartOrOnTheCallingThread) {
  const std::vector<FileToRead> files = namedFiles(100);
  for (const int startable : {0, 2}) {
    SCOPED_TRACE(startable);
    int started = 0;
    std::atomic<int> readHere{0};
    ReaderPoolSeams seams;
    seams.read = [&, caller = std::this_thread::get_id()](const std::string& path) {
      if (std::this_thread::get_id() == caller) ++readHere;
      return namedRead(path);
    };
    seams.startThread = [&](std::function<void()> work) {
      if (started == startable) throw std::system_error(EAGAIN, std::generic_category());
      ++started;
      return std::thread(std::move(work));
    };
    std::vector<std::string> taken;
    readInOrder(
        files, 8, [&](std::size_t, ReadFile&& file) { taken.push_back(file.problem); }, seams);
    expectInOrder(taken, files.size());
    EXPECT_EQ(readHere, startable == 0 ? 100 : 0);
  }
}

// A failure while the files are handed on stops the workers; they have all ended when it comes
// out, and the files after it are not all read.
TEST(ReaderPool, AFailureStopsTheWorkersAndComesOutOnceTheyHaveEnded) {
  const std::vector<FileToRead> files = namedFiles(2000);
  std::atomic<int> reading{0};
  std::atomic<int> reads{0};
  ReaderPoolSeams seams;
  seams.read = [&](const std::string& path) {
    ++reading;
    ++reads;
    ReadFile file = namedRead(path);
    --reading;
    return file;
  };
  EXPECT_THROW(readInOrder(
                   files, 8,
                   [](std::size_t i, ReadFile&&) {
                     if (i == 5) throw std::runtime_error("the catalogue cannot be written");
                   },
                   seams),
               std::runtime_error);
  EXPECT_EQ(reading, 0);
  EXPECT_LT(reads, 2000);
}

// A file larger than the bytes the pool may hold at once is read alone: the reads of the files
// before it have all ended, and none after it starts before it is done.
TEST(ReaderPool, AFileOverTheMemoryBudgetIsReadAlone) {
  std::vector<FileToRead> files = namedFiles(40);
  constexpr std::size_t kLarge = 20;
  files[kLarge].size = kLargestImageSize;
  std::atomic<int> reading{0};
  std::atomic<bool> largeDone{false};
  std::atomic<int> overlaps{0};
  ReaderPoolSeams seams;
  seams.read = [&](const std::string& path) {
    const std::size_t index = std::stoul(path.substr(std::string("file ").size()));
    const bool large = index == kLarge;
    if (++reading != 1 && large) ++overlaps;
    if (index > kLarge && !largeDone) ++overlaps;
    ReadFile file = namedRead(path);
    if (large) {
      for (int spin = 0; spin < 2000; ++spin) std::this_thread::yield();
      if (reading != 1) ++overlaps;
      largeDone = true;
    }
    --reading;
    return file;
  };
  std::vector<std::string> taken;
  readInOrder(
      files, 8, [&](std::size_t, ReadFile&& file) { taken.push_back(file.problem); }, seams);
  expectInOrder(taken, files.size());
  EXPECT_EQ(overlaps, 0);
}

}  // namespace
}  // namespace zem::scan
