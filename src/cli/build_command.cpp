#include "cli/build_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/voice_hashes.h"
#include "cli/catalogue_rows.h"
#include "cli/file_voices.h"
#include "cli/path_places.h"
#include "images/image_writer.h"
#include "library/librarian.h"
#include "library/load_apply.h"
#include "library/voice_file_bytes.h"
#include "storage/disk_images.h"
#include "storage/typed_places.h"
#include "system/file_bytes.h"
#include "system/safe_write.h"
#include "system/spawn_runner.h"
#include "text/shown_path.h"

namespace zem {
namespace {

// No list of picks is anywhere near this long.
constexpr std::size_t kLargestPickList = 1 << 20;

struct BuildOptions {
  std::string out;
  std::vector<std::string> picks;
  std::string from;
  std::string kits;
  bool force = false;
};

// Why the build stops: one line, and nothing is written.
struct BuildFailure {
  std::string line;
};

[[noreturn]] void fail(std::string line) {
  throw BuildFailure{std::move(line)};
}

// A pick as typed: a voice of a file, or a catalogue voice by its id.
struct Pick {
  std::string text;
  std::optional<std::int64_t> id;
  std::string file;
  std::optional<int> set;
  int voice = 0;
};

// A number of plain decimal digits, nothing else.
template <typename Number>
std::optional<Number> digits(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  return number;
}

[[noreturn]] void badPick(std::string_view text) {
  fail("pick '" + shownPath(text) + "': not FILE:VOICE, FILE:SET:VOICE or #ID");
}

// FILE[:SET]:VOICE or #ID. The last field is the voice; the one before it is the set when it
// is a number, unless the whole of what stands before the voice names an existing file, so
// that a file whose name has a colon in it can be picked.
Pick readPick(std::string_view text) {
  Pick pick{std::string(text), {}, {}, {}, 0};
  if (text.starts_with('#')) {
    pick.id = digits<std::int64_t>(text.substr(1));
    if (!pick.id || *pick.id < 1) badPick(text);
    return pick;
  }
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) badPick(text);
  const std::optional<int> voice = digits<int>(text.substr(colon + 1));
  if (!voice) badPick(text);
  if (*voice < 1 || *voice > kVoicesPerBank) {
    fail("pick '" + shownPath(text) + "': no voice " + std::to_string(*voice) + " (1 to 128)");
  }
  pick.voice = *voice;
  const std::string_view rest = text.substr(0, colon);
  const std::size_t setColon = rest.rfind(':');
  if (setColon != std::string_view::npos && setColon > 0 && !pathExists(rest)) {
    pick.set = digits<int>(rest.substr(setColon + 1));
  }
  pick.file = std::string(pick.set ? rest.substr(0, setColon) : rest);
  return pick;
}

// The bytes of a list of picks: the file, or standard input for "-".
std::vector<std::uint8_t> pickListBytes(const ToolContext& context, const std::string& path) {
  constexpr std::string_view kTooLarge = "too large for a list of picks";
  if (path == kStandardInput) {
    auto bytes = readStandardInput(context, kLargestPickList, kTooLarge);
    if (!bytes) fail(bytes.error());
    return *std::move(bytes);
  }
  FileBytes file = readWholeFile(path, kLargestPickList);
  if (file.status == FileBytes::Status::TooLarge) fail(pathFailure(path, kTooLarge));
  if (file.status != FileBytes::Status::Read) fail(pathFailure(path, file.error.message()));
  return std::move(file.bytes);
}

// The picks of a list: one a line, blank lines skipped, a CR before the line end ignored.
std::vector<std::string> picksFromList(const ToolContext& context, const std::string& path) {
  const std::vector<std::uint8_t> bytes = pickListBytes(context, path);
  std::vector<std::string> picks;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) picks.emplace_back(line);
    start = end + 1;
  }
  return picks;
}

// The files picks name, each read once however many picks it gives.
class ReadFiles {
 public:
  const FileVoices& read(const VoicePlace& place) {
    const auto key = std::make_pair(place.file, place.inImage);
    if (const auto found = files_.find(key); found != files_.end()) return found->second;
    auto file = readFileVoices(place);
    if (!file) fail(file.error().line);
    return files_.emplace(key, *std::move(file)).first->second;
  }

 private:
  std::map<std::pair<std::string, std::string>, FileVoices> files_;
};

// The set of a file a place names.
const SourceSet& setAt(const FileVoices& file, const VoicePlace& place) {
  const auto found = std::find_if(file.sources.sets.begin(), file.sources.sets.end(),
                                  [&place](const SourceSet& s) { return s.number == place.set; });
  if (found == file.sources.sets.end()) {
    fail(shownFile(place) + ": no voice set " + std::to_string(place.set));
  }
  return *found;
}

VoiceRecord recordAt(const FileVoices& file, const VoicePlace& place) {
  return voiceOf(file, setAt(file, place), place.position);
}

// Where a typed pick's voice lives, its set told apart by the file's kind.
VoicePlace placeOfPick(const Pick& pick, ReadFiles& files) {
  const PathPlace where = placeOfPath(pick.file);
  VoicePlace place{where.file, where.inImage, pick.set.value_or(0), pick.voice};
  const bool allFile = files.read(place).sources.kind == FileKind::All;
  if (allFile && !pick.set) fail(shownFile(place) + ": an all file: pick as FILE:SET:VOICE");
  if (!allFile && pick.set) fail(shownFile(place) + ": not an all file: pick as FILE:VOICE");
  return place;
}

// The catalogue, opened at the first pick by id.
class CatalogueVoices {
 public:
  explicit CatalogueVoices(const ToolContext& context) : context_(context) {}

  CatalogueVoice voiceOf(std::int64_t id) {
    if (!catalogue_) {
      catalogue_ = openToolCatalogue(context_, Catalogue::Access::ReadOnly);
      // The line is out already.
      if (!catalogue_) throw BuildFailure{};
    }
    auto voice = catalogue_->voiceById(id);
    if (!voice) fail(voice.error().line);
    if (!*voice) fail(pathFailure(catalogue_->path().native(), "no voice #" + std::to_string(id)));
    return **std::move(voice);
  }

 private:
  const ToolContext& context_;
  std::optional<Catalogue> catalogue_;
};

// The voice a pick names, read from its file.
VoiceRecord pickedVoice(const Pick& pick, ReadFiles& files, CatalogueVoices& catalogue,
                        VoicePlace& place) {
  if (!pick.id) {
    place = placeOfPick(pick, files);
    return recordAt(files.read(place), place);
  }
  const CatalogueVoice voice = catalogue.voiceOf(*pick.id);
  place = voice.place;
  const VoiceRecord record = recordAt(files.read(place), place);
  if (voiceHash(record) != voice.voiceHash) {
    fail(shownFile(place) +
         ": changed since it was scanned (zemtool scan brings the "
         "catalogue up to date)");
  }
  return record;
}

// A librarian holding the kits file in bank 0, as the librarian holds its default file: its
// header, drum kits and elements go into the file written.
Librarian librarianWith(const FileVoices& file, const VoicePlace& place) {
  Librarian librarian(BankStore::createStore());
  if (file.sources.kind == FileKind::Voice) {
    applyVoiceFile(librarian, 0, parseVoiceFile(file.bytes), place.file);
  } else {
    const SourceSet& set = setAt(file, place);
    applyVoiceSet(librarian, 0, parseVoiceSet(file.bytes, set.records - voice_set::kRecords.offset),
                  place.file);
  }
  return librarian;
}

// Whether the file to be written is there already.
bool outExists(const PathPlace& out) {
  if (out.inImage.empty()) return pathExists(out.file);
  const auto image = openDiskImage(out.file);
  return image && image->find(out.inImage);
}

std::error_code writeOut(const PathPlace& out, std::span<const std::uint8_t> bytes) {
  if (out.inImage.empty()) return replaceFile(out.file, bytes, FileLayer::system());
  SpawnRunner runner;
  return writeIntoImage(imageTarget(out.file, out.inImage), bytes, runner);
}

void build(const ToolContext& context, const BuildOptions& options) {
  const PathPlace out = placeOfPath(options.out);
  const std::string shownOut = shownFile({out.file, out.inImage});
  std::vector<std::string> texts = options.picks;
  if (!options.from.empty()) {
    const std::vector<std::string> listed = picksFromList(context, options.from);
    texts.insert(texts.end(), listed.begin(), listed.end());
  }
  if (texts.empty()) fail(shownOut + ": no voices picked (PICK... or --from LISTFILE)");
  if (texts.size() > static_cast<std::size_t>(kVoicesPerBank)) {
    fail(shownOut + ": " + std::to_string(texts.size()) + " picks, but a voice file holds 128");
  }
  if (!options.force && outExists(out)) fail(shownOut + ": already there (--force replaces it)");

  ReadFiles files;
  CatalogueVoices catalogue(context);
  std::vector<VoiceRecord> voices;
  VoicePlace kitsPlace;
  for (const std::string& text : texts) {
    VoicePlace place;
    voices.push_back(pickedVoice(readPick(text), files, catalogue, place));
    if (voices.size() == 1) kitsPlace = place;
  }
  if (!options.kits.empty()) {
    const PathPlace where = placeOfPath(options.kits);
    kitsPlace = {where.file, where.inImage};
    kitsPlace.set = files.read(kitsPlace).sources.sets.front().number;
  }
  Librarian librarian = librarianWith(files.read(kitsPlace), kitsPlace);
  // The voices after the last pick are those of a blank bank: the first voice of the kits
  // file's bank, blanked.
  VoiceRecord blank = librarian.store.voice(0, 1);
  blankVoice(blank);
  BankVoices bank;
  bank.fill(blank);
  std::copy(voices.begin(), voices.end(), bank.begin());
  librarian.store.setVoices(0, bank);
  const std::vector<std::uint8_t> bytes =
      voiceFileBytes(librarian, 0, librarian.kept.elementsLoaded);
  if (const std::error_code error = writeOut(out, bytes)) fail(shownOut + ": " + error.message());
}

}  // namespace

ToolCommand addBuildCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command =
      program.add_subcommand("build", "a new voice file of up to 128 picked voices");
  command->footer(
      "PICK is FILE:VOICE (voice 1 to 128 of a voice or song file), FILE:SET:VOICE\n"
      "(a voice of a set of an all file) or #ID (a catalogue voice, by the id that\n"
      "find shows). The file is written as Write File writes a bank, with the header,\n"
      "drum kits and internal elements of the first pick's file (or of --kits FILE);\n"
      "voices after the last pick are blank. OUT may be inside a disk image. A file\n"
      "whose name holds a colon is picked by its whole name: NAME:WITH:COLON:5.");
  auto options = std::make_shared<BuildOptions>();
  command->add_option("OUT", options->out, "the voice file to write (IMAGE/path inside too)")
      ->required();
  command->add_option("PICK", options->picks, "the voices, in the order they go in");
  command->add_option("--from", options->from, "more picks, one a line, from a file (- stdin)")
      ->type_name("LISTFILE");
  command->add_option("--kits", options->kits, "take header and drum kits from this file")
      ->type_name("FILE");
  command->add_flag("--force", options->force, "replace OUT when it is there");
  return {command, [&context, options] {
            try {
              build(context, *options);
            } catch (const BuildFailure& failure) {
              return failure.line.empty() ? kToolFailed : toolFailure(context, failure.line);
            }
            return kToolDone;
          }};
}

}  // namespace zem
