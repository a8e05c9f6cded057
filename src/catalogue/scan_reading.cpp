#include "catalogue/scan_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "catalogue/voice_hashes.h"
#include "catalogue/voice_sources.h"
#include "images/boot_sector.h"
#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "library/voice_file_format.h"
#include "system/file_descriptor.h"

namespace zem::scan {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Enough to tell every kind apart, and the whole of most voice files in one read.
constexpr std::size_t kHeadSize = 65536;
// Bytes read or waiting to be recorded at once, over all workers; one larger file goes alone.
constexpr std::uint64_t kBytesInFlight = std::uint64_t{48} * 1024 * 1024;
// Files read ahead of the one being recorded: more than the writer takes while it writes a
// batch, so that the reading goes on meanwhile.
constexpr std::size_t kWindow = 512;
constexpr unsigned kMostThreads = 8;

const char* const kTooLarge = "larger than any file of the keyboard's";

// The system's reason, through strerror_r: the workers ask it at the same time.
std::string systemReason(int error) {
  return std::generic_category().message(error);
}

// Reads on until the bytes hold `wanted` bytes or the file ends; the errno of a failed read.
int readUpTo(int fd, std::vector<std::uint8_t>& bytes, std::size_t wanted) {
  while (bytes.size() < wanted) {
    const std::size_t had = bytes.size();
    bytes.resize(wanted);
    const ssize_t got = ::read(fd, bytes.data() + had, wanted - had);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    if (got < 0) {
      const int error = errno;
      bytes.resize(had);
      return error;
    }
    bytes.resize(had + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  return 0;
}

// The rest of a file, up to the limit; a problem when it is longer or a read fails. The file
// may have grown since it was looked at, so it is read until it ends, but never more than one
// byte past the limit.
std::string readRest(int fd, std::vector<std::uint8_t>& bytes, std::size_t size,
                     std::size_t limit) {
  std::size_t wanted = std::min(std::max(size, bytes.size()), limit) + 1;
  bytes.reserve(wanted);
  while (true) {
    if (const int error = readUpTo(fd, bytes, wanted); error != 0) return systemReason(error);
    if (bytes.size() > limit) return kTooLarge;
    if (bytes.size() < wanted) return {};
    wanted = std::min(wanted + kHeadSize, limit + 1);
  }
}

void addVoices(Source& source, Bytes bytes, const VoiceSources& sources) {
  source.voices.reserve(sources.sets.size() * kVoicesPerBank);
  for (const SourceSet& set : sources.sets) {
    for (int position = 1; position <= kVoicesPerBank; ++position) {
      const std::uint8_t* record = voiceRecordAt(bytes, set, position);
      Voice voice;
      voice.set = set.number;
      voice.position = position;
      std::copy_n(record, voice.name.size(), voice.name.begin());
      voice.nameText = voiceNameText(record);
      voice.category = record[kCategoryByte];
      voice.soundHash = soundHash(record);
      voice.voiceHash = voiceHash(record);
      voice.bands = near_copies::bandsOf(record + kSoundStart);
      source.voices.push_back(std::move(voice));
    }
  }
}

// The source a voice, song or all file makes, or nothing for a file of another kind.
std::optional<Source> sourceOf(std::string inImage, Bytes bytes) {
  if (fileKindOf(bytes) == FileKind::Unknown) return std::nullopt;
  Source source{std::move(inImage), {}, {}};
  const auto sources = voiceSourcesOf(bytes);
  if (!sources) {
    source.problem = sources.error();
  } else {
    addVoices(source, bytes, *sources);
  }
  return source;
}

// Every voice, song and all file in an image, and what in it could not be read.
class ImageSources : public ImageVisitor {
 public:
  explicit ImageSources(const FatImage& image) : image_(image) {}
  void file(std::string_view path, const DirEntry& entry) override {
    // A file larger than any of the keyboard's is none of them and is not read.
    if (entry.size > kLargestFileSize) return;
    const auto bytes = image_.read(entry);
    if (!bytes) {
      sources.push_back({std::string(path), std::string(describe(bytes.error())), {}});
      return;
    }
    if (auto source = sourceOf(std::string(path), *bytes)) {
      sources.push_back(std::move(*source));
    } else {
      passedOver.emplace_back(path);
    }
  }
  void folder(std::string_view, const DirEntry&) override {}
  void unreadable(std::string_view path, ReadFault fault) override {
    sources.push_back({std::string(path), std::string(describe(fault)), {}});
  }
  std::vector<Source> sources;
  std::vector<std::string> passedOver;

 private:
  const FatImage& image_;
};

void readImage(ReadFile& file, std::vector<std::uint8_t> bytes) {
  file.image = true;
  auto image = FatImage::parse(std::move(bytes));
  if (!image) {
    file.problem = describe(image.error());
    return;
  }
  ImageSources sources(*image);
  image->walk(sources);
  file.sources = std::move(sources.sources);
  file.passedOverInImage = std::move(sources.passedOver);
}

ReadFile readOrThrow(const std::string& path) {
  ReadFile file;
  // As readWholeFile opens: a pipe put in the file's place does not hold the open.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
    file.problem = systemReason(errno);
    return file;
  }
  // Devices and pipes are never read: one may never end, or do something when read.
  if (!S_ISREG(info.st_mode)) return file;
  file.read = true;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  std::vector<std::uint8_t> bytes;
  if (const int error = readUpTo(fd.get(), bytes, std::min<std::uint64_t>(size, kHeadSize));
      error != 0) {
    file.problem = systemReason(error);
    return file;
  }
  if (fileKindOf(bytes) != FileKind::Unknown) {
    if (size > kLargestFileSize) {
      file.problem = kTooLarge;
      return file;
    }
    file.problem = readRest(fd.get(), bytes, size, kLargestFileSize);
    if (!file.problem.empty()) return file;
    if (auto source = sourceOf({}, bytes)) file.sources.push_back(std::move(*source));
    return file;
  }
  const bool image = size <= kLargestImageSize && bytes.size() >= fat::boot::kSize &&
                     readBootSector(Bytes(bytes).first(fat::boot::kSize), size);
  if (!image) return file;
  file.problem = readRest(fd.get(), bytes, size, kLargestImageSize);
  if (file.problem.empty()) readImage(file, std::move(bytes));
  file.image = true;
  return file;
}

}  // namespace

ReadFile readFile(const std::string& path) {
  try {
    return readOrThrow(path);
  } catch (const std::bad_alloc&) {
    ReadFile file;
    file.problem = "not enough memory to read it";
    return file;
  }
}

unsigned defaultThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
}

void readInOrder(std::span<const FileToRead> files, unsigned threads,
                 const std::function<void(std::size_t, ReadFile&&)>& take,
                 const ReaderPoolSeams& seams) {
  const auto cost = [&](std::size_t i) {
    return std::min<std::uint64_t>(files[i].size, kLargestImageSize);
  };
  std::mutex mutex;
  std::condition_variable workFreed;
  std::condition_variable resultMade;
  std::size_t next = 0;        // the next file a worker takes
  std::size_t recorded = 0;    // files handed to take so far
  std::uint64_t inFlight = 0;  // the cost of the files taken and not yet handed on
  bool stop = false;
  std::vector<std::optional<ReadFile>> slots(kWindow);

  const auto work = [&] {
    std::unique_lock lock(mutex);
    while (true) {
      // Files are taken in order, so the one `take` waits for is always taken first, and a
      // file too large for the budget goes once nothing else is held.
      workFreed.wait(lock, [&] {
        return stop || next >= files.size() ||
               (next < recorded + kWindow &&
                (inFlight == 0 || inFlight + cost(next) <= kBytesInFlight));
      });
      if (stop || next >= files.size()) return;
      const std::size_t i = next++;
      inFlight += cost(i);
      lock.unlock();
      ReadFile file = seams.read(files[i].path);
      lock.lock();
      slots[i % kWindow] = std::move(file);
      resultMade.notify_all();
    }
  };
  std::vector<std::thread> workers;
  const auto finish = [&] {
    {
      const std::lock_guard lock(mutex);
      stop = true;
    }
    workFreed.notify_all();
    for (std::thread& worker : workers) worker.join();
  };
  const unsigned count = std::max(1U, threads == 0 ? defaultThreads() : threads);
  const std::size_t wanted = std::min<std::size_t>(count, std::max<std::size_t>(files.size(), 1));
  workers.reserve(wanted);
  try {
    while (workers.size() < wanted) workers.push_back(seams.startThread(work));
  } catch (const std::system_error&) {
    // No more threads to be had: those started do the work, or none and this thread reads.
  } catch (...) {
    finish();
    throw;
  }
  try {
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::optional<ReadFile> file;
      if (workers.empty()) {
        file = seams.read(files[i].path);
      } else {
        std::unique_lock lock(mutex);
        resultMade.wait(lock, [&] { return slots[i % kWindow].has_value(); });
        file = std::move(slots[i % kWindow]);
        slots[i % kWindow].reset();
        recorded = i + 1;
        inFlight -= cost(i);
      }
      workFreed.notify_all();
      take(i, std::move(*file));
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace zem::scan
