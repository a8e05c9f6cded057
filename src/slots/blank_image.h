#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "system/program_runner.h"

namespace zem {

/// The floppies a blank image is made as, each in the standard DOS layout of its size.
enum class FloppySize {
  K720,  ///< 720K: 9 sectors a track, 2 sectors a cluster, 112 root entries
  M144,  ///< 1.44M: 18 sectors a track, 1 sector a cluster, 224 root entries
};

/// "720K" or "1.44M".
std::string sizeText(FloppySize size);
/// The size of "720K" or "1.44M" (case aside); nothing for any other text.
std::optional<FloppySize> floppySizeOf(std::string_view text);
/// The image file's size in bytes.
std::uint64_t imageBytes(FloppySize size);

/// What a blank floppy of a size holds.
struct BlankCapacity {
  std::uint32_t clusterBytes;
  std::uint32_t clusters;
  std::uint32_t rootEntries;
};
BlankCapacity blankCapacity(FloppySize size);

/// A volume label as the keyboard shows it: up to 11 letters, digits, blanks or the characters
/// of 8.3 names, not starting with a blank, in capitals. Nothing when the text is none.
std::optional<std::string> volumeLabel(std::string_view text);

/// What `img new` is asked for.
struct BlankImageRequest {
  FloppySize size = FloppySize::M144;
  /// Empty for none (mkfs.fat's "NO NAME").
  std::string label;
  /// Nothing: the lowest free slot, and the next one should that be taken meanwhile.
  std::optional<int> slot;
};

/// The mkfs.fat run that formats the file at `path` (an absolute path of the right size) as a
/// blank floppy of that size; `program` is where mkfs.fat was found.
ProgramRequest mkfsRequest(const std::string& program, const std::filesystem::path& path,
                           FloppySize size, const std::string& label);

/// Makes a blank floppy image in the folder's lowest free slot (or the slot asked for): mkfs.fat
/// formats a temporary file beside it, the image check must pass it, and only then is it given
/// the slot's name, never replacing a file. The name it was given. Throws SlotError naming the
/// file and the reason ("mkfs.fat not found (apt install dosfstools)" without dosfstools), with
/// nothing left behind.
std::string makeBlankImage(const std::filesystem::path& folder, const BlankImageRequest& request,
                           ProgramRunner& runner);

}  // namespace zem
