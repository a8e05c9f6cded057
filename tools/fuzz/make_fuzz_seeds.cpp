// Writes the seed corpora of the fuzz targets, made by the same builders as the tests'
// fixtures: make_fuzz_seeds DIR gives DIR/<target>/ for each target, afresh on every run, and
// DIR/<target>.dict, the words of its inputs, for the targets that have a dictionary.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/settings_text.h"
#include "library/journal_format.h"
#include "library/librarian.h"
#include "library/load_apply.h"
#include "library/voice_file_format.h"
#include "shell/start_up.h"
#include "storage/settings_file.h"
#include "system/file_bytes.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void writeSeed(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (const std::error_code error = writeWholeFile(path, bytes)) {
    throw fs::filesystem_error("cannot write seed", path, error);
  }
}

Bytes bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// More markers than there are banks, each inside the set before: the count stops at the last
// bank, and the loading pass finds only the first set.
Bytes moreMarkersThanBanks() {
  Bytes markers = bytesOf(kAllMagic);
  markers.resize(voice_set::kSearchRecordSize, ' ');
  constexpr int kMoreSetsThanBanks = 21;
  for (int i = 0; i < kMoreSetsThanBanks; ++i) {
    markers.insert(markers.end(), voice_set::kMarker.begin(), voice_set::kMarker.end());
  }
  return markers;
}

// Whole files for the raw load, and the same files without their magic for the loads that
// put a magic in front.
void writeLoaderSeeds(const fs::path& folder) {
  const std::array<VoiceSetContents, 2> sets = {fixtures::makeVoiceSet("A", 1),
                                                fixtures::makeVoiceSet("B", 2)};
  Bytes shortVoice = fixtures::voiceFileBytes(fixtures::makeVoiceFile("S", 3, false));
  shortVoice.resize(200);
  const Bytes markers = moreMarkersThanBanks();
  const std::array<std::pair<std::string_view, Bytes>, 6> files = {{
      {"voice", fixtures::voiceFileBytes(fixtures::makeVoiceFile("V", 4, false))},
      {"voice-elements", fixtures::voiceFileBytes(fixtures::makeVoiceFile("E", 5, true))},
      {"voice-short", shortVoice},
      {"song", fixtures::songFileBytes(sets[0], 3)},
      {"all", fixtures::allFileBytes(sets)},
      {"all-markers", markers},
  }};
  for (const auto& [name, bytes] : files) {
    writeSeed(folder / name, bytes);
    const std::span<const std::uint8_t> body(bytes);
    writeSeed(folder / (std::string(name) + "-body"), body.subspan(kMagicLength));
  }
}

// The files both programs write, and the shapes other editors leave behind.
void writeConfigSeeds(const fs::path& folder) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  const auto written = [] {
    const FileBytes file = readWholeFile(kConfigFileName, kLargestFileSize);
    fs::remove(kConfigFileName);
    return file.bytes;
  };
  const auto check = [](std::error_code error) {
    if (error) throw std::system_error(error, "cannot write " + std::string(kConfigFileName));
  };
  check(writeDefaultSettings(Settings{}));
  const Bytes standard = written();
  check(writeSettings("intvoice.a1v", 7, 12, 1));
  const Bytes edited = written();
  check(writeSettings(" VOICES/MY FILE.A1V ", 2.5, 3.5, 15));
  const Bytes fractions = written();
  fs::current_path(previous);

  Bytes lineFeeds;
  for (std::uint8_t byte : edited) {
    if (byte != '\r') lineFeeds.push_back(byte);
  }
  Bytes withEndMarker = standard;
  withEndMarker.push_back(26);
  withEndMarker.push_back('9');
  const std::array<std::pair<std::string_view, Bytes>, 7> seeds = {{
      {"default", standard},
      {"editor", edited},
      {"fractions", fractions},
      {"short", Bytes(standard.begin(), standard.end() - 5)},
      {"line-feeds", lineFeeds},
      {"end-marker", withEndMarker},
      {"letters", bytesOf("ZEMBRAVA.A1V\r\nred\r\n1e999\r\n-3\r\n")},
  }};
  for (const auto& [name, bytes] : seeds) writeSeed(folder / name, bytes);
}

// Four bytes choose the screen, the kind of reading, the cursor and the prompt (see
// answer_fuzz.cpp); the keys follow, Enter as a carriage return, Backspace as 8, Ctrl-C as 3,
// Esc as 27.
void writeAnswerSeeds(const fs::path& folder) {
  struct Seed {
    std::string_view name;
    std::array<std::uint8_t, 4> setup;
    std::string keys;
  };
  const std::array<Seed, 9> seeds = {{
      {"menu", {0x00, 5, 0, 47}, "l\r"},
      {"quoted", {0x08, 2, 20, 38}, "  \"a,b\"  \r"},
      {"number", {0x15, 1, 0, 0}, "1.5e3\r"},
      {"refused", {0x16, 40, 9, 61}, "1,2\rx\r7\r"},
      {"backspace", {0x01, 5, 60, 30}, "12\b\b\b3\r"},
      {"long", {0x12, 24, 70, 78}, std::string(300, 'w') + std::string(90, '\b') + "\r"},
      {"interrupt", {0x0c, 3, 0, 10}, "ab\3"},
      {"escape", {0x09, 4, 0, 20}, "ab\x1b"},
      {"centred", {0x0d, 5, 0, 38}, " -2.5 \r"},
  }};
  for (const Seed& seed : seeds) {
    Bytes bytes(seed.setup.begin(), seed.setup.end());
    bytes.insert(bytes.end(), seed.keys.begin(), seed.keys.end());
    writeSeed(folder / seed.name, bytes);
  }
}

// Journals of a new session and of one with changes, elements and saved contents, whole and
// without their checksum (the target puts a right one behind its input too).
void writeJournalSeeds(const fs::path& folder) {
  Librarian fresh(BankStore::createStore());
  fresh.store.fillBlankBanks();
  fresh.history.start(fresh);
  Librarian changed(BankStore::createStore());
  applyVoiceFile(changed, 0, fixtures::makeVoiceFile("J", 7, true), "J.A1V");
  changed.history.start(changed);
  changed.history.beginCommand("Change Name");
  setVoiceName(changed.store.voice(0, 3), "Renamed");
  changed.store.markChanged(0);
  changed.currentBank = 0;
  changed.history.endCommand(changed);
  const std::array<std::pair<std::string_view, Bytes>, 2> seeds = {{
      {"fresh", encodeJournal(sessionOf(fresh, 0))},
      {"changed", encodeJournal(sessionOf(changed, 1798639500))},
  }};
  for (const auto& [name, bytes] : seeds) {
    writeSeed(folder / name, bytes);
    const std::span<const std::uint8_t> body(bytes);
    writeSeed(folder / (std::string(name) + "-body"),
              body.first(body.size() - journal::kChecksumSize));
  }
}

// Small floppies built from the layout: whole ones that pass the check, and larger ones cut
// after their last file, which read as far as they go. libFuzzer keeps its inputs to the
// size of the largest seed.
void writeImageSeeds(const fs::path& folder) {
  using fixtures::FloppyEntry;
  using fixtures::FloppyLayout;
  const auto pattern = [](std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    fixtures::fillPattern(bytes, seed);
    return bytes;
  };
  const std::vector<FloppyEntry> files = {
      {"", "SUB", u"", {}, true},
      {"", "LEAD.A1V", u"", pattern(1500, 1)},
      {"", "ALONGV~1.A1V", u"A long voice name.a1v", pattern(600, 2)},
      {"", "EMPTY.A1V", u"", {}},
      {"SUB", "STRING~1.A1V", u"Strings and Pads.A1V", pattern(700, 3)},
  };
  // Only what lies before the last byte in use, to a whole sector.
  const auto cut = [](Bytes image) {
    constexpr std::size_t kSector = 512;
    const auto last =
        std::find_if(image.rbegin(), image.rend(), [](std::uint8_t b) { return b != 0; });
    const auto used = static_cast<std::size_t>(image.rend() - last);
    image.resize((used + kSector - 1) / kSector * kSector);
    return image;
  };
  // Both tiny ones are full to their last cluster.
  constexpr FloppyLayout kTiny{512, 1, 1, 2, 16, 12, 1, 0xF8};
  constexpr FloppyLayout kTinyBigSectors{1024, 1, 1, 1, 16, 8, 1, 0xF0};
  // The fewest clusters FAT16 has, behind the smallest FAT that holds them.
  constexpr FloppyLayout kSmallestFat16{512, 1, 1, 1, 16, 1 + 16 + 1 + 4085, 16, 0xF8};
  const std::array<std::pair<std::string_view, Bytes>, 4> seeds = {{
      {"tiny", fixtures::buildFloppy(kTiny, files)},
      {"big-sectors-one-fat", fixtures::buildFloppy(kTinyBigSectors, files)},
      {"fat16-cut", cut(fixtures::buildFloppy(kSmallestFat16, files))},
      {"floppy720k-cut", cut(fixtures::buildFloppy(fixtures::kFloppy720K, files))},
  }};
  for (const auto& [name, bytes] : seeds) writeSeed(folder / name, bytes);
}

// Voice files as the keyboard and this program write them, and the shapes short or odd files
// take: cut short, without their elements head, with equal runs in a head followed by
// elements data, and with an index that disagrees with the records.
void writeVoiceFileSeeds(const fs::path& folder) {
  using namespace voice_file;
  const Bytes plain = fixtures::voiceFileBytes(fixtures::makeVoiceFile("V", 4, false));
  const Bytes withElements = fixtures::voiceFileBytes(fixtures::makeVoiceFile("E", 5, true));
  Bytes equalRuns = withElements;
  std::copy_n(
      equalRuns.begin() + static_cast<std::ptrdiff_t>(kElementsHead.offset + kElementsRunA.offset),
      kElementsRunA.size,
      equalRuns.begin() + static_cast<std::ptrdiff_t>(kElementsHead.offset + kElementsRunB.offset));
  Bytes otherIndex = plain;
  fixtures::fillPattern(std::span(otherIndex).subspan(kIndex.offset, kIndex.size), 7);
  const std::array<std::pair<std::string_view, Bytes>, 6> files = {{
      {"voice", plain},
      {"voice-elements", withElements},
      {"voice-short", Bytes(plain.begin(), plain.begin() + 200)},
      {"voice-no-head", Bytes(plain.begin(), plain.begin() + kElementsHead.offset)},
      {"voice-equal-runs", equalRuns},
      {"voice-other-index", otherIndex},
  }};
  for (const auto& [name, bytes] : files) writeSeed(folder / name, bytes);
}

// Song and all files, and the shapes the search meets: a set cut short, more sets than banks,
// and a marker off the record boundaries before one on them.
void writeVoiceSetSeeds(const fs::path& folder) {
  const std::array<VoiceSetContents, 2> sets = {fixtures::makeVoiceSet("A", 1),
                                                fixtures::makeVoiceSet("B", 2)};
  const Bytes song = fixtures::songFileBytes(sets[0], 3);
  Bytes offBoundary = bytesOf(kSongMagic);
  offBoundary.resize(voice_set::kSearchRecordSize / 2, ' ');
  offBoundary.insert(offBoundary.end(), voice_set::kMarker.begin(), voice_set::kMarker.end());
  offBoundary.resize(3 * voice_set::kSearchRecordSize, ' ');
  offBoundary.insert(offBoundary.end(), voice_set::kMarker.begin(), voice_set::kMarker.end());
  const std::array<std::pair<std::string_view, Bytes>, 5> files = {{
      {"song", song},
      {"song-cut-short", Bytes(song.begin(), song.begin() + voice_set::kSize / 3)},
      {"all", fixtures::allFileBytes(sets)},
      {"all-markers", moreMarkersThanBanks()},
      {"marker-off-boundary", offBoundary},
  }};
  for (const auto& [name, bytes] : files) writeSeed(folder / name, bytes);
}

// Texts as typed, one seed each.
void writeTypedSeeds(const fs::path& folder, std::span<const std::string_view> typed) {
  for (std::size_t i = 0; i < typed.size(); ++i) {
    writeSeed(folder / ("typed-" + std::to_string(i + 1)), bytesOf(typed[i]));
  }
}

// Numbers as users type them, the forms the rules refuse, and the edges of single precision.
void writeNumberAnswerSeeds(const fs::path& folder) {
  constexpr std::array<std::string_view, 16> kTyped = {
      "",      "  7  ", "2.5", "-3", "+4",   ".5",           "1e2",   "1.5E-1",
      "12abc", "1,2",   "1 2", "-",  "1e39", "3.4028235e38", "1e-46", "\t 19.4"};
  writeTypedSeeds(folder, kTyped);
}

// Words as users type them, quoted and unquoted, with the commas and blanks the rules weigh.
void writeTextAnswerSeeds(const fs::path& folder) {
  constexpr std::array<std::string_view, 10> kTyped = {"  word  ",
                                                       "\t\tword",
                                                       "",
                                                       "two words",
                                                       "a,b",
                                                       "\"a, b \"",
                                                       "\"open quote, kept",
                                                       "\"quoted\"   ",
                                                       "\"quoted\" x",
                                                       "word\t"};
  writeTypedSeeds(folder, kTyped);
}

// libFuzzer's dictionary entry for a word: in quotes, with quotes, backslashes and every byte
// outside printable ASCII written as \xNN.
std::string dictionaryEntry(std::string_view word) {
  std::string entry = "\"";
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      entry += "\\x";
      entry += kHex[byte >> 4];
      entry += kHex[byte & 15];
    } else {
      entry += c;
    }
  }
  return entry + "\"\n";
}

void writeDictionary(const fs::path& path, std::span<const std::string_view> words) {
  std::string text;
  for (std::string_view word : words) text += dictionaryEntry(word);
  writeSeed(path, bytesOf(text));
}

// The words each kind of input is made of, for the targets' dictionaries.
constexpr std::array<std::string_view, 4> kFileWords = {kVoiceMagic, kSongMagic, kAllMagic,
                                                        voice_set::kMarker};
constexpr std::array<std::string_view, 20> kSettingsWords = {
    "\r\n", "\r", "\n",  "\x1a",         " ",   ".", "e", "+", "-", "0", "1", "2", "3", "5", "7",
    "9",    "15", "2.5", "ZEMBRAVA.A1V", ".A1V"};
constexpr std::array<std::string_view, 22> kAnswerWords = {
    "0", "1", "2", "3", "4",  "5", "6", "7",  "8",  "9",  "e",
    "E", "+", "-", ".", "\"", ",", " ", "\t", "\r", "\b", "1e38"};

}  // namespace
}  // namespace zem

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root = fs::absolute(argv[1]);
  const std::pair<const char*, void (*)(const fs::path&)> targets[] = {
      {"loader_fuzz", zem::writeLoaderSeeds},
      {"config_fuzz", zem::writeConfigSeeds},
      {"answer_fuzz", zem::writeAnswerSeeds},
      {"image_fuzz", zem::writeImageSeeds},
      {"journal_fuzz", zem::writeJournalSeeds},
      {"voice_file_fuzz", zem::writeVoiceFileSeeds},
      {"voice_set_fuzz", zem::writeVoiceSetSeeds},
      {"settings_text_fuzz", zem::writeConfigSeeds},
      {"number_answer_fuzz", zem::writeNumberAnswerSeeds},
      {"text_answer_fuzz", zem::writeTextAnswerSeeds},
  };
  // Beside each target's seeds, DIR/<target>.dict where the target has one.
  const std::pair<const char*, std::span<const std::string_view>> dictionaries[] = {
      {"loader_fuzz", zem::kFileWords},
      {"voice_file_fuzz", zem::kFileWords},
      {"voice_set_fuzz", zem::kFileWords},
      {"config_fuzz", zem::kSettingsWords},
      {"settings_text_fuzz", zem::kSettingsWords},
      {"answer_fuzz", zem::kAnswerWords},
      {"number_answer_fuzz", zem::kAnswerWords},
      {"text_answer_fuzz", zem::kAnswerWords},
  };
  try {
    fs::remove_all(root);
    for (const auto& [name, write] : targets) {
      fs::create_directories(root / name);
      write(root / name);
    }
    for (const auto& [name, words] : dictionaries) {
      zem::writeDictionary(root / (std::string(name) + ".dict"), words);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
