#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library/voice_file_format.h"
#include "support/image_samples.h"

// Floppies as the keyboard's owners keep them on a floppy emulator's stick: voice, song and
// all files, some under long names, one in a folder, made by mkfs.fat and mtools.
namespace zem::test {

/// What a keyboard disk holds, by path inside the image.
struct KeyboardDisk {
  VoiceFileContents lead;     ///< "LEAD.A1V"
  VoiceFileContents strings;  ///< "Strings and Pads.A1V" (short name STRING~1.A1V), elements
  VoiceSetContents song;      ///< "SONG1.A1S"
  std::vector<VoiceSetContents> all;  ///< "ALL.A1A": three sets
  VoiceFileContents deep;             ///< "SUB/DEEP.A1V"
  std::vector<SampleFile> files;      ///< every file with its bytes, "readme.txt" included
};

/// Makes such a floppy with `mkfs.fat -C` of the size (and options) and saves it at the path;
/// seed tells disks apart. Throws std::runtime_error when the DOS tools are missing.
KeyboardDisk makeKeyboardDisk(const std::filesystem::path& where, std::uint32_t kilobytes,
                              std::uint32_t seed, const std::vector<std::string>& mkfsOptions = {});

}  // namespace zem::test
