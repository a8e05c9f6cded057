// Writes the demo files that `make run` starts the librarian with: a default voice file, a
// song file, an all file and a 1.44 MB floppy image holding a voice file and a song file, as a
// USB floppy emulator keeps them. A file already there (in any case) is never written over, so
// whatever the user saved in the demo folder stays.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "system/file_bytes.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"
#include "text/text_forms.h"

namespace {

namespace fs = std::filesystem;
using namespace zem;

struct DemoFile {
  const char* name;
  std::vector<std::uint8_t> (*build)();
};

std::vector<std::uint8_t> demoVoiceFile() {
  return fixtures::voiceFileBytes(fixtures::makeVoiceFile("V", 1, false));
}

std::vector<std::uint8_t> demoSongFile() {
  return fixtures::songFileBytes(fixtures::makeVoiceSet("S", 2), 40);
}

std::vector<std::uint8_t> demoAllFile() {
  const std::vector<VoiceSetContents> sets = {fixtures::makeVoiceSet("A", 3),
                                              fixtures::makeVoiceSet("B", 4),
                                              fixtures::makeVoiceSet("C", 5)};
  return fixtures::allFileBytes(sets);
}

// Built from the FAT layouts by our own builder, so that no mkfs is needed.
std::vector<std::uint8_t> demoDiskImage() {
  const fixtures::FloppyEntry entries[] = {
      {"", "LEAD.A1V", u"", fixtures::voiceFileBytes(fixtures::makeVoiceFile("L", 6, false)),
       false},
      {"", "BALLAD.A1S", u"", fixtures::songFileBytes(fixtures::makeVoiceSet("D", 7), 12), false},
  };
  return fixtures::buildFloppy(fixtures::kFloppy1440K, entries);
}

constexpr DemoFile kDemoFiles[] = {
    {"ZEMBRAVA.A1V", demoVoiceFile},
    {"DEMO.A1S", demoSongFile},
    {"DEMO.A1A", demoAllFile},
    {"DSKA0000.IMG", demoDiskImage},
};

// The librarian finds its files without regard to case, so neither does this check.
bool present(const fs::path& folder, std::string_view name) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (upperCase(it->path().filename().string()) == name) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_files FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "make_demo_files: %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  for (const DemoFile& demo : kDemoFiles) {
    if (present(folder, demo.name)) continue;
    if (const std::error_code failed = writeWholeFile(folder / demo.name, demo.build())) {
      std::fprintf(stderr, "make_demo_files: %s: %s\n", demo.name, failed.message().c_str());
      return 1;
    }
  }
  return 0;
}
