/*
 * Lists a folder's slot files and images in a fixed order, and answers which slot numbers are in
 * use. readSlotFolder goes through the disk once; the queries then scan the list it built. A
 * change made in the folder afterwards is not seen until it is read again.
 */
#include "slots/slot_folder.h"

#include <algorithm>
#include <system_error>

#include "slots/slot_error.h"
#include "slots/slot_names.h"
#include "storage/disk_images.h"
#include "text/shown_path.h"

namespace zem {

namespace fs = std::filesystem;

bool SlotFolder::taken(int slot) const {
  return std::any_of(files.begin(), files.end(),
                     [slot](const SlotFile& file) { return file.slot == slot; });
}

std::optional<int> SlotFolder::lastSlot() const {
  std::optional<int> last;
  for (const SlotFile& file : files) {
    if (file.slot) last = std::max(last.value_or(0), *file.slot);
  }
  return last;
}

std::optional<int> SlotFolder::freeSlot(int from) const {
  std::vector<bool> taken(kSlotCount, false);
  for (const SlotFile& file : files) {
    // In range without a check: slotOfName reads exactly four digits, so 0 to 9999.
    if (file.slot) taken[static_cast<std::size_t>(*file.slot)] = true;
  }
  // `from` must not be negative, as it indexes the table; kSlotCount or more gives nothing.
  for (int slot = from; slot < kSlotCount; ++slot) {
    if (!taken[static_cast<std::size_t>(slot)]) return slot;
  }
  return std::nullopt;
}

SlotFolder readSlotFolder(const fs::path& folder) {
  SlotFolder read{folder, {}};
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // A failed open or step sets `error` and ends the loop, so a half-read folder throws below
  // instead of passing as whole.
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    SlotFile file{name, slotOfName(name), isDiskImage(entries->path())};
    if (file.slot || file.image) read.files.push_back(std::move(file));
  }
  if (error) throw SlotError(shownPath(folder.string()) + ": " + error.message());
  std::sort(read.files.begin(), read.files.end(), [](const SlotFile& a, const SlotFile& b) {
    // Slots first, in number order; nothing sorts after every number.
    const int aSlot = a.slot.value_or(kSlotCount);
    const int bSlot = b.slot.value_or(kSlotCount);
    return aSlot != bSlot ? aSlot < bSlot : a.name < b.name;
  });
  return read;
}

}  // namespace zem
