#include "slots/slot_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "images/image_check.h"
#include "images/image_writer.h"
#include "images/short_names.h"
#include "library/voice_file_format.h"
#include "slots/slot_error.h"
#include "slots/slot_folder.h"
#include "slots/slot_names.h"
#include "system/file_bytes.h"
#include "system/file_descriptor.h"
#include "text/shown_path.h"
#include "text/text_forms.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// The room left in the image the files go into, kept as they are written (or, in a dry run,
// as they would be).
struct PackTarget {
  std::string name;
  std::uint32_t clusterBytes = 0;
  std::uint64_t freeClusters = 0;
  std::uint32_t freeRootEntries = 0;
  /// The sizes of the files in its root folder by their short names, in capitals.
  std::map<std::string, std::size_t> sizes;
  /// Made blank by this run.
  bool madeNow = false;

  std::uint64_t clustersFor(std::size_t size) const {
    return (size + clusterBytes - 1) / clusterBytes;
  }
  bool hasRoom(std::size_t size) const {
    return freeRootEntries > 0 && clustersFor(size) <= freeClusters;
  }
  void added(const std::string& file, std::size_t size) {
    freeClusters -= clustersFor(size);
    --freeRootEntries;
    sizes[file] = size;
  }
  // A file of the image given new bytes: its clusters are given back, the new ones taken.
  void replaced(const std::string& file, std::size_t size) {
    const auto old = sizes.find(file);
    if (old != sizes.end()) freeClusters += clustersFor(old->second);
    freeClusters -= std::min(freeClusters, clustersFor(size));
    sizes[file] = size;
  }
};

void write(const fs::path& image, const std::string& name, std::span<const std::uint8_t> bytes,
           ProgramRunner& runner) {
  if (const std::error_code error = writeIntoImage({image, "", name}, bytes, runner)) {
    throw SlotError(shownPath(image.filename().string()) + ": " + error.message());
  }
}

// The image's boot sector, FATs and root folder, read as a cut-off image; nothing when the file
// cannot be read or is no image.
std::optional<FatImage> readImageHead(const fs::path& path) {
  // As every read of ours: a pipe would hold the open, and only a plain file is read.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  const auto readAt = [&file](std::span<std::uint8_t> into, std::size_t at) {
    return ::pread(file.get(), into.data(), into.size(), static_cast<off_t>(at)) ==
           static_cast<ssize_t>(into.size());
  };
  std::vector<std::uint8_t> head(fat::boot::kSize);
  if (!readAt(head, 0)) return std::nullopt;
  const auto geometry = readBootSector(head, size);
  if (!geometry) return std::nullopt;
  head.resize(std::min<std::uintmax_t>(geometry->dataOffset(), size));
  if (!readAt(std::span(head).subspan(fat::boot::kSize), fat::boot::kSize)) return std::nullopt;
  auto image = FatImage::parse(std::move(head));
  if (!image) return std::nullopt;
  return *std::move(image);
}

std::uint32_t freeRootEntries(const FatImage& image) {
  const FatGeometry& g = image.geometry();
  const auto root = image.bytes().subspan(g.rootOffset(), g.rootBytes());
  std::uint32_t free = 0;
  for (std::size_t at = 0; at + fat::entry::kSize <= root.size(); at += fat::entry::kSize) {
    if (root[at] == fat::entry::kEndOfFolder || root[at] == fat::entry::kDeleted) ++free;
  }
  return free;
}

PackTarget targetOf(const fs::path& folder, const SlotFile& file) {
  const std::string shown = shownPath(file.name);
  if (!file.image) throw SlotError(shown + ": not an image");
  FileBytes bytes = readWholeFile(folder / file.name, kLargestImageSize);
  if (bytes.status != FileBytes::Status::Read)
    throw SlotError(shown + ": " + bytes.error.message());
  const auto image = FatImage::parse(std::move(bytes.bytes));
  if (!image || checkImage(*image)) throw SlotError(shown + ": the image is damaged");
  PackTarget target{file.name,
                    static_cast<std::uint32_t>(image->geometry().clusterBytes()),
                    image->freeBytes() / image->geometry().clusterBytes(),
                    freeRootEntries(*image),
                    {}};
  for (const DirEntry& entry : image->root()) target.sizes[upperCase(entry.shortName)] = entry.size;
  return target;
}

PackTarget blankTarget(std::string name, FloppySize size) {
  const BlankCapacity capacity = blankCapacity(size);
  return {std::move(name), capacity.clusterBytes, capacity.clusters, capacity.rootEntries, {}};
}

// Writes into the target; should the first write into a slot made by this run fail (mtools
// missing, say), the blank image goes again, so that the folder is as it was.
void writeFirstOrMore(const fs::path& image, const std::string& name,
                      std::span<const std::uint8_t> bytes, const PackTarget& target,
                      ProgramRunner& runner) {
  try {
    write(image, name, bytes, runner);
  } catch (const SlotError&) {
    if (target.madeNow && target.sizes.empty()) {
      std::error_code ignored;
      fs::remove(image, ignored);
    }
    throw;
  }
}

// The short names in the root folders of the folder's slots, in capitals, with the image that
// holds each (the first in slot order). Only the part of each image up to its first cluster is
// read.
std::map<std::string, std::string> namesInSlots(const SlotFolder& slots) {
  std::map<std::string, std::string> holders;
  for (const SlotFile& file : slots.files) {
    if (!file.slot || !file.image) continue;
    const auto head = readImageHead(slots.pathOf(file));
    if (!head) continue;
    for (const DirEntry& entry : head->root())
      holders.emplace(upperCase(entry.shortName), file.name);
  }
  return holders;
}

// Why a file is not packed, or nothing; its bytes are read into `bytes`.
std::optional<std::string> refusalOf(const fs::path& file, std::vector<std::uint8_t>& bytes) {
  FileBytes read = readWholeFile(file, kLargestFileSize);
  if (read.status == FileBytes::Status::TooLarge) return "larger than any file of the keyboard's";
  if (read.status != FileBytes::Status::Read) {
    throw SlotError(shownPath(file.string()) + ": " + read.error.message());
  }
  if (fileKindOf(read.bytes) == FileKind::Unknown) return "not a voice, song or all file";
  bytes = std::move(read.bytes);
  return std::nullopt;
}

}  // namespace

void packFiles(const PackRequest& request, ProgramRunner& runner,
               const std::function<void(const std::string&)>& tell) {
  const SlotFolder slots = readSlotFolder(request.into);
  std::optional<PackTarget> target;
  if (const std::optional<int> last = slots.lastSlot()) {
    for (const SlotFile& file : slots.files) {
      if (file.slot == last) target = targetOf(request.into, file);
    }
  }
  // Which slot holds each name already: a file packed before, by an earlier run too, is kept
  // where it is (or, with --force, replaced there).
  std::map<std::string, std::string> holders = namesInSlots(slots);
  // New images follow the last slot, so that the files packed keep their order.
  int nextNew = slots.lastSlot().value_or(-1) + 1;
  for (const fs::path& file : request.files) {
    const std::string shown = shownPath(file.string());
    const std::optional<std::string> name = keyboardShortName(file.filename().string());
    if (!name) {
      tell(shown + ": skipped, no 8.3 name");
      continue;
    }
    std::vector<std::uint8_t> bytes;
    if (const auto refused = refusalOf(file, bytes)) {
      tell(shown + ": skipped, " + *refused);
      continue;
    }
    const auto holder = holders.find(*name);
    if (holder != holders.end() && !request.force) {
      tell(shown + ": kept, " + shownPath(holder->second) + " already holds " + *name);
      continue;
    }
    if (holder != holders.end()) {
      // Replaced where it is; writeIntoImage tells when the new bytes do not fit.
      if (!request.dryRun) write(request.into / holder->second, *name, bytes, runner);
      if (target && target->name == holder->second) target->replaced(*name, bytes.size());
      tell(shown + " -> " + shownPath(holder->second) + "/" + *name);
      continue;
    }
    if (!target || !target->hasRoom(bytes.size())) {
      if (!blankTarget("", request.size).hasRoom(bytes.size())) {
        tell(shown + ": skipped, larger than a blank " + sizeText(request.size) + " floppy");
        continue;
      }
      if (nextNew >= kSlotCount) {
        throw SlotError(shownPath(request.into.string()) + ": every slot is taken");
      }
      const int slot = nextNew++;
      if (request.dryRun) {
        target = blankTarget(slotName(slot), request.size);
      } else {
        target = blankTarget(makeBlankImage(request.into, {request.size, "", slot}, runner),
                             request.size);
        target->madeNow = true;
      }
      tell(target->name + ": new " + sizeText(request.size) + " image");
    }
    if (!request.dryRun)
      writeFirstOrMore(request.into / target->name, *name, bytes, *target, runner);
    target->added(*name, bytes.size());
    holders.emplace(*name, target->name);
    tell(shown + " -> " + shownPath(target->name) + "/" + *name);
  }
}

}  // namespace zem
