#include "cli/build_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli/file_voices.h"
#include "cli/path_places.h"
#include "cli/voice_picks.h"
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

// The bytes of a list of picks: the file, or standard input for "-".
std::vector<std::uint8_t> pickListBytes(const ToolContext& context, const std::string& path) {
  constexpr std::string_view kTooLarge = "too large for a list of picks";
  if (path == kStandardInput) {
    auto bytes = readStandardInput(context, kLargestPickList, kTooLarge);
    if (!bytes) failPick(bytes.error());
    return *std::move(bytes);
  }
  FileBytes file = readWholeFile(path, kLargestPickList);
  if (file.status == FileBytes::Status::TooLarge) failPick(pathFailure(path, kTooLarge));
  if (file.status != FileBytes::Status::Read) failPick(pathFailure(path, file.error.message()));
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
  if (texts.empty()) failPick(shownOut + ": no voices picked (PICK... or --from LISTFILE)");
  if (texts.size() > static_cast<std::size_t>(kVoicesPerBank)) {
    failPick(shownOut + ": " + std::to_string(texts.size()) + " picks, but a voice file holds 128");
  }
  if (!options.force && outExists(out))
    failPick(shownOut + ": already there (--force replaces it)");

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
  if (const std::error_code error = writeOut(out, bytes))
    failPick(shownOut + ": " + error.message());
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
            } catch (const PickFailure& failure) {
              return failure.line.empty() ? kToolFailed : toolFailure(context, failure.line);
            }
            return kToolDone;
          }};
}

}  // namespace zem
