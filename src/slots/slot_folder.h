#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zem {

/// A file of a slot folder: one in a slot's name, whatever it is, or an image named otherwise.
struct SlotFile {
  /// The name as it stands in the folder.
  std::string name;
  /// The slot its name stands for; nothing for an image named otherwise.
  std::optional<int> slot;
  /// True for a disk image (a plain file, or a link to one, that isDiskImage takes); a folder,
  /// a device or any other file in a slot's name is none.
  bool image = false;
};

/// What a folder of the emulator's stick holds.
struct SlotFolder {
  std::filesystem::path folder;
  /// The files in slots' names in slot order (two names of one slot by name), then the images
  /// named otherwise by name.
  std::vector<SlotFile> files;

  /// True when some file has the slot's name, in any case.
  bool taken(int slot) const;
  /// The highest slot taken; nothing when none is.
  std::optional<int> lastSlot() const;
  /// The lowest slot no file has the name of, from `from` on; nothing when all are taken.
  std::optional<int> freeSlot(int from = 0) const;
  /// Where a file of the folder stands.
  std::filesystem::path pathOf(const SlotFile& file) const { return folder / file.name; }
};

/// Reads the folder; throws SlotError naming the folder when it cannot be read.
SlotFolder readSlotFolder(const std::filesystem::path& folder);

}  // namespace zem
