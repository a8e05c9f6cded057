/*
 * Builds the voice, song and all-file contents from a seed, encodes them as files and lets the DOS
 * tools write them into a fresh image, which is then saved at the caller's path. The returned
 * record holds both contents and encoded bytes, for comparison with what is read back.
 */
#include "support/keyboard_disks.h"

#include <stdexcept>

#include "support/image_tools.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem::test {

KeyboardDisk makeKeyboardDisk(const std::filesystem::path& where, std::uint32_t kilobytes,
                              std::uint32_t seed, const std::vector<std::string>& mkfsOptions) {
  const std::string tag = "D" + std::to_string(seed);
  // Seed 10 uses the numbers 10 to 16, one for each piece, so disks whose seeds are less than 7
  // apart share some of them.
  KeyboardDisk disk{
      fixtures::makeVoiceFile(tag, seed, false),
      fixtures::makeVoiceFile(tag + "s", seed + 1, true),
      fixtures::makeVoiceSet(tag + "n", seed + 2),
      {fixtures::makeVoiceSet(tag + "a", seed + 3), fixtures::makeVoiceSet(tag + "b", seed + 4),
       fixtures::makeVoiceSet(tag + "c", seed + 5)},
      fixtures::makeVoiceFile(tag + "d", seed + 6, false),
      {}};
  disk.files = {
      {"LEAD.A1V", fixtures::voiceFileBytes(disk.lead)},
      {"Strings and Pads.A1V", fixtures::voiceFileBytes(disk.strings)},
      {"SONG1.A1S", fixtures::songFileBytes(disk.song, 5)},
      {"ALL.A1A", fixtures::allFileBytes(disk.all)},
      {"SUB/DEEP.A1V", fixtures::voiceFileBytes(disk.deep)},
      {"readme.txt", std::vector<std::uint8_t>{'h', 'i', '\r', '\n'}},
  };
  ToolImage tool(kilobytes, mkfsOptions);
  // The folder must exist before SUB/DEEP.A1V is copied into it.
  tool.makeFolders({"SUB"});
  for (const SampleFile& file : disk.files) tool.copyIn(file.path, file.contents);
  // writeWholeFile() gives a true value on failure.
  if (writeWholeFile(where, tool.bytes())) {
    throw std::runtime_error("cannot save " + where.string());
  }
  return disk;
}

}  // namespace zem::test
