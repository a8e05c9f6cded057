/*
 * Writes a tree of voice, song, all-file and floppy fixtures, some of them damaged on purpose, for
 * scans to be tested against. The constructor of VoiceCollection does the work: fillerSet()
 * supplies voices that differ from each other, single positions are then replaced by voices the
 * tests look for, and put() stores the encoded bytes. grand() gives the same voice at each use,
 * which is what makes the duplicates.
 */
#include "support/voice_collection.h"

#include <stdexcept>

#include "images/boot_sector.h"
#include "images/fat_image.h"
#include "system/file_bytes.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kGrandSeed = 2;

// Makes missing parent folders first, so the constructor can name nested paths freely.
// writeWholeFile() gives a true value on failure.
void put(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  if (writeWholeFile(path, bytes)) throw std::runtime_error("cannot write " + path.string());
}

VoiceFileContents voiceFile(int tag) {
  VoiceFileContents file = fixtures::makeVoiceFile("Q", static_cast<std::uint32_t>(tag), false);
  file.set = fillerSet(tag);
  return file;
}

Bytes voiceFileBytes(int tag, std::initializer_list<std::pair<int, VoiceRecord>> voices) {
  VoiceFileContents file = voiceFile(tag);
  // Positions count from 1, so 128 replaces the element at index 127.
  for (const auto& [position, voice] : voices) file.set.voices[position - 1] = voice;
  return fixtures::voiceFileBytes(file);
}

VoiceRecord grand() {
  return fixtures::makeVoice("Grand Pno", 1, kGrandSeed);
}

// The floppy, with BAD.A1V's chain cut by a free cluster in its middle.
Bytes floppy() {
  const std::vector<fixtures::FloppyEntry> entries = {
      {"", "SUB", u"", {}, true},
      {"SUB", "LEAD.A1V", u"", voiceFileBytes(20, {{128, grand()}})},
      {"", "BAD.A1V", u"", voiceFileBytes(21, {})},
      {"", "README.TXT", u"", Bytes(300, 'r')},
  };
  Bytes image = fixtures::buildFloppy(fixtures::kFloppy1440K, entries);
  // The intact image is parsed to learn its geometry and where BAD.A1V starts; only then is the
  // chain damaged.
  const auto parsed = FatImage::parse(image);
  if (!parsed) throw std::runtime_error("the floppy does not read");
  const std::uint32_t bad = parsed->find("BAD.A1V")->firstCluster;
  // A FAT entry of 0 marks a free cluster, which no file's chain may run into.
  fixtures::setFatEntry(image, parsed->geometry(), bad + 10, 0);
  return image;
}

}  // namespace

VoiceSetContents fillerSet(int tag) {
  VoiceSetContents set = fixtures::makeVoiceSet("Q", static_cast<std::uint32_t>(tag));
  for (int i = 0; i < kVoicesPerBank; ++i) {
    char name[16];
    // Tags 7 and 107 give the same names, as only two digits are kept, but their sounds still
    // differ.
    std::snprintf(name, sizeof name, "Q%02d-%03d", tag % 100, i + 1);
    set.voices[static_cast<std::size_t>(i)] =
        fixtures::makeVoice(name, 0, static_cast<std::uint32_t>(tag * 1000 + i + 100));
  }
  return set;
}

VoiceCollection::VoiceCollection(std::filesystem::path folder) : root(std::move(folder)) {
  put(root / "a/strings.a1v",
      voiceFileBytes(1, {{1, fixtures::makeVoice("Warm Pad", 12, 1)}, {2, grand()}}));
  VoiceSetContents song = fillerSet(2);
  song.voices[4] = grand();
  put(root / "a/b/tune.a1s", fixtures::songFileBytes(song, 9));
  // The target is relative to the link's own folder, a, so it leads back to the root.
  std::filesystem::create_directory_symlink("..", root / "a/loop");
  // A link out of the collection, to a folder whose voices a scan of it must not record.
  put(root.parent_path() / "outside/far.a1v", voiceFileBytes(10, {}));
  std::filesystem::create_directory_symlink(root.parent_path() / "outside", root / "a/outside");

  std::vector<VoiceSetContents> sets = {fillerSet(3), fillerSet(4)};
  sets[0].voices[2] = fixtures::makeVoice("warm pad", 11, 3);
  sets[1].voices[6] = grand();
  // Only the name changes after the copy, which leaves a duplicate by sound but not by name.
  setVoiceName(sets[1].voices[6], "Piano Soft");
  put(root / "all/every.all", fixtures::allFileBytes(sets));

  put(root / "disks/floppy.img", floppy());

  Bytes shortFile = voiceFileBytes(5, {});
  shortFile.resize(3000);
  put(root / "bad/short.a1v", shortFile);
  const std::vector<VoiceSetContents> two = {fillerSet(6), fillerSet(7)};
  Bytes cut = fixtures::allFileBytes(two);
  // The second set is the last in the file, so the full size less one set is where it starts. Both
  // sizes must be worked out before the resize, while cut.size() is still the full size.
  cutAllNeeds = cut.size() - voice_set::kSize + voice_set::kRecords.end();
  cutAllSize = cut.size() - voice_set::kSize + 5000;
  cut.resize(cutAllSize);
  put(root / "bad/cut.all", cut);

  // The escape ends at the dot, which is no hex digit, so the name holds the single byte 0xFF.
  put(root / "odd\xff.a1v", voiceFileBytes(8, {{10, fixtures::makeVoice("Odd Name", 2, 8)}}));
  put(root / "new\nline.a1v", voiceFileBytes(9, {{11, fixtures::makeVoice("Newline", 3, 9)}}));
  put(root / "notes.txt", Bytes(5000, 'n'));
  put(root / "empty", {});
}

std::string VoiceCollection::at(const std::string& relative) const {
  // native() returns the path's bytes unconverted, so the odd names survive.
  return (root / relative).native();
}

}  // namespace zem::test
