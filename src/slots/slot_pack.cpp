#include "slots/slot_pack.h"

#include <optional>
#include <set>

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
  /// The short names in its root folder, in capitals.
  std::set<std::string> names;

  std::uint64_t clustersFor(std::size_t size) const {
    return (size + clusterBytes - 1) / clusterBytes;
  }
  bool hasRoom(std::size_t size) const {
    return freeRootEntries > 0 && clustersFor(size) <= freeClusters;
  }
};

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
  if (bytes.status != FileBytes::Status::Read) throw SlotError(shown + ": " + bytes.error.message());
  const auto image = FatImage::parse(std::move(bytes.bytes));
  if (!image || checkImage(*image)) throw SlotError(shown + ": the image is damaged");
  PackTarget target{file.name, static_cast<std::uint32_t>(image->geometry().clusterBytes()),
                    image->freeBytes() / image->geometry().clusterBytes(), freeRootEntries(*image),
                    {}};
  for (const DirEntry& entry : image->root()) target.names.insert(upperCase(entry.shortName));
  return target;
}

PackTarget blankTarget(std::string name, FloppySize size) {
  const BlankCapacity capacity = blankCapacity(size);
  return {std::move(name), capacity.clusterBytes, capacity.clusters, capacity.rootEntries, {}};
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
  // In a dry run, the slots new images would get.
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
    if (target && target->names.contains(*name) && !request.force) {
      tell(shown + ": kept, " + shownPath(target->name) + " already holds " + *name);
      continue;
    }
    const bool replacing = target && target->names.contains(*name);
    if (!target || (!replacing && !target->hasRoom(bytes.size()))) {
      if (!blankTarget("", request.size).hasRoom(bytes.size())) {
        tell(shown + ": skipped, larger than a blank " + sizeText(request.size) + " floppy");
        continue;
      }
      if (request.dryRun) {
        if (nextNew >= kSlotCount) throw SlotError(shownPath(request.into.string()) + ": every slot is taken");
        target = blankTarget(slotName(nextNew++), request.size);
      } else {
        target = blankTarget(makeBlankImage(request.into, {request.size, "", std::nullopt}, runner),
                             request.size);
      }
      tell(target->name + ": new " + sizeText(request.size) + " image");
    }
    if (!request.dryRun) {
      const std::error_code error =
          writeIntoImage({request.into / target->name, "", *name}, bytes, runner);
      if (error) throw SlotError(shownPath(target->name) + ": " + error.message());
    }
    if (!replacing) {
      target->freeClusters -= target->clustersFor(bytes.size());
      --target->freeRootEntries;
      target->names.insert(*name);
    }
    tell(shown + " -> " + shownPath(target->name) + "/" + *name);
  }
}

}  // namespace zem
