#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zem {

/// The emulator's slots, numbered 0 to 9999.
inline constexpr int kSlotCount = 10000;

/// "DSKA0007.IMG": the name the emulator gives slot 7.
std::string slotName(int slot);

/// The slot a file name stands for: "DSKA", four digits, ".IMG", without regard to case (the
/// stick's FAT file system sees no case). Nothing for any other name ("DSKA12.IMG" included).
std::optional<int> slotOfName(std::string_view name);

}  // namespace zem
