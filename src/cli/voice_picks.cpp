/*
 * Turns picks typed on the command line into voice records and writes a bank of them out as a
 * voice file. A pick's text is parsed first, then resolved to a place, directly from its file and
 * set or through the catalogue for an id, and the record is read from the file there. ReadFiles
 * holds recently read files, so these steps can ask for the same one repeatedly. Errors leave as
 * PickFailure exceptions, which pickFailed turns into an exit status. writeBank does not ask
 * before replacing, so a command that must not overwrite calls refuseToReplace first.
 */
#include "cli/voice_picks.h"

#include <algorithm>
#include <charconv>

#include "catalogue/voice_hashes.h"
#include "cli/catalogue_rows.h"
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

// A number of plain decimal digits, nothing else.
template <typename Number>
std::optional<Number> digits(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The empty test comes first because front() needs a character. from_chars takes a minus for
  // signed types and stops quietly at the first odd character, so "-3" and "12x" are both refused
  // here; a number too big for the type comes back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  return number;
}

[[noreturn]] void badPick(std::string_view text) {
  failPick("pick '" + shownPath(text) + "': not FILE:VOICE, FILE:SET:VOICE or #ID");
}

}  // namespace

[[noreturn]] void failPick(std::string line) {
  throw PickFailure{std::move(line)};
}

int pickFailed(const ToolContext& context, const PickFailure& failure) {
  // An empty line means the reason was already printed, as when opening the catalogue fails, so
  // nothing is printed twice.
  return failure.line.empty() ? kToolFailed : toolFailure(context, failure.line);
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
  // 0 and 129 get this message; a number too large for int never reaches it and is told of as a
  // malformed pick.
  if (*voice < 1 || *voice > kVoicesPerBank) {
    failPick("pick '" + shownPath(text) + "': no voice " + std::to_string(*voice) + " (1 to 128)");
  }
  pick.voice = *voice;
  const std::string_view rest = text.substr(0, colon);
  const std::size_t setColon = rest.rfind(':');
  // With "a:2:5", rest is "a:2": if no such path exists, this gives file "a", set 2, voice 5; if
  // it exists, the file is "a:2" without a set. In "a:b:5" the field is no number, so set stays
  // empty and the file is "a:b".
  if (setColon != std::string_view::npos && setColon > 0 && !pathExists(rest)) {
    pick.set = digits<int>(rest.substr(setColon + 1));
  }
  pick.file = std::string(pick.set ? rest.substr(0, setColon) : rest);
  return pick;
}

namespace {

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

}  // namespace

std::vector<std::string> picksFromList(const ToolContext& context, const std::string& path) {
  const std::vector<std::uint8_t> bytes = pickListBytes(context, path);
  std::vector<std::string> picks;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only wholly blank lines are dropped; blanks around a pick stay, since they may belong to a
    // file name. Each pick is copied into its own string because the bytes end with this function.
    if (line.find_first_not_of(" \t") != std::string_view::npos) picks.emplace_back(line);
    start = end + 1;
  }
  return picks;
}

const FileVoices& ReadFiles::read(const VoicePlace& place) {
  // The set and position are left out of the key, so every voice of a file shares one entry.
  const auto key = std::make_pair(place.file, place.inImage);
  if (const auto found = files_.find(key); found != files_.end()) return found->second;
  auto file = readFileVoices(place);
  if (!file) failPick(file.error().line);
  // Dropping the oldest happens only after the new file was read, so a failed read leaves the held
  // files alone. A hit does not renew an entry: the 17th different file pushes out the first one
  // read, however recently it was used.
  if (order_.size() == kHeld) {
    files_.erase(order_.front());
    order_.pop_front();
  }
  order_.push_back(key);
  return files_.emplace(key, *std::move(file)).first->second;
}

const SourceSet& setAt(const FileVoices& file, const VoicePlace& place) {
  // The reference returned points into `file`, so it lasts no longer than that does.
  const auto found = std::find_if(file.sources.sets.begin(), file.sources.sets.end(),
                                  [&place](const SourceSet& s) { return s.number == place.set; });
  if (found == file.sources.sets.end()) {
    failPick(shownFile(place) + ": no voice set " + std::to_string(place.set));
  }
  return *found;
}

namespace {

VoiceRecord recordAt(const FileVoices& file, const VoicePlace& place) {
  return voiceOf(file, setAt(file, place), place.position);
}

// Where a typed pick's voice lives, its set told apart by the file's kind.
VoicePlace placeOfPick(const Pick& pick, ReadFiles& files) {
  const PathPlace where = placeOfPath(pick.file);
  VoicePlace place{where.file, where.inImage, pick.set.value_or(0), pick.voice};
  // The kind is known only after reading, so the place starts with set 0 when none was typed.
  // Reading ignores the set, which is why this works before the check.
  const bool allFile = files.read(place).sources.kind == FileKind::All;
  if (allFile && !pick.set) failPick(shownFile(place) + ": an all file: pick as FILE:SET:VOICE");
  if (!allFile && pick.set) failPick(shownFile(place) + ": not an all file: pick as FILE:VOICE");
  return place;
}

}  // namespace

Catalogue& CatalogueVoices::catalogue() {
  // A catalogue handed in by the caller is used as it is; otherwise one is opened read-only and
  // kept, so picks without ids never open it.
  if (opened_ != nullptr) return *opened_;
  if (!catalogue_) {
    catalogue_ = openToolCatalogue(context_, Catalogue::Access::ReadOnly);
    // The line is out already.
    if (!catalogue_) throw PickFailure{};
  }
  return *catalogue_;
}

CatalogueVoice CatalogueVoices::voiceOf(std::int64_t id) {
  Catalogue& opened = catalogue();
  auto voice = opened.voiceById(id);
  if (!voice) failPick(voice.error().line);
  // Two layers: the outer one fails when the lookup itself does, the inner one is empty when no
  // voice has the id.
  if (!*voice) failPick(pathFailure(opened.path().native(), "no voice #" + std::to_string(id)));
  return **std::move(voice);
}

VoiceRecord catalogueRecord(const CatalogueVoice& voice, ReadFiles& files) {
  const VoiceRecord record = recordAt(files.read(voice.place), voice.place);
  // Only this voice's hash is compared, so a change elsewhere in the file does not stop the
  // command.
  if (voiceHash(record) != voice.voiceHash) {
    failPick(shownFile(voice.place) +
             ": changed since it was scanned (zemtool scan brings the catalogue up to date)");
  }
  return record;
}

PickedVoice pickedVoice(const Pick& pick, ReadFiles& files, CatalogueVoices& catalogue) {
  if (!pick.id) {
    const VoicePlace place = placeOfPick(pick, files);
    return {recordAt(files.read(place), place), place};
  }
  const CatalogueVoice voice = catalogue.voiceOf(*pick.id);
  return {catalogueRecord(voice, files), voice.place};
}

std::string pickText(const VoicePlace& place) {
  return shownFile(place) + (place.set > 0 ? ":" + std::to_string(place.set) : "") + ":" +
         std::to_string(place.position);
}

namespace {

// A librarian holding the kits file in bank 0, as the librarian holds its default file: its
// header, drum kits and elements go into the file written.
Librarian librarianWith(const FileVoices& file, const VoicePlace& place) {
  Librarian librarian(BankStore::createStore());
  if (file.sources.kind == FileKind::Voice) {
    applyVoiceFile(librarian, 0, parseVoiceFile(file.bytes), place.file);
  } else {
    const SourceSet& set = setAt(file, place);
    // The set's records position is that of its voice records; taking off their offset within a
    // set gives where the set itself begins, which the parser needs.
    applyVoiceSet(librarian, 0, parseVoiceSet(file.bytes, set.records - voice_set::kRecords.offset),
                  place.file);
  }
  return librarian;
}

std::error_code writeOut(const PathPlace& out, std::span<const std::uint8_t> bytes) {
  if (out.inImage.empty()) return replaceFile(out.file, bytes, FileLayer::system());
  SpawnRunner runner;
  return writeIntoImage(imageTarget(out.file, out.inImage), bytes, runner);
}

bool outExists(const PathPlace& out) {
  if (out.inImage.empty()) return pathExists(out.file);
  const auto image = openDiskImage(out.file);
  // An image that cannot be opened counts as holding no such file.
  return image && image->find(out.inImage);
}

}  // namespace

void refuseToReplace(const PathPlace& out) {
  if (outExists(out)) {
    failPick(shownFile({out.file, out.inImage}) + ": already there (--force replaces it)");
  }
}

VoicePlace kitsFile(const std::string& kits, const VoicePlace& firstPick) {
  if (kits.empty()) return firstPick;
  const PathPlace where = placeOfPath(kits);
  // The set stays 0 here, which writeBank takes to mean the file's first set.
  return {where.file, where.inImage};
}

void writeBank(const PathPlace& out, const BankToWrite& bank, ReadFiles& files) {
  VoicePlace kits = bank.kits;
  if (kits.set == 0) kits.set = files.read(kits).sources.sets.front().number;
  Librarian librarian = librarianWith(files.read(kits), kits);
  // The voices after the last pick are those of a blank bank: the first voice of the kits
  // file's bank, blanked.
  VoiceRecord blank = librarian.store.voice(0, 1);
  blankVoice(blank);
  BankVoices voices;
  voices.fill(blank);
  // The picks overwrite the blanks from voice 1 on: with 3 picks, voices 4 to 128 stay blank. The
  // caller must not pass more voices than a bank holds, as copy does not check.
  std::copy(bank.voices.begin(), bank.voices.end(), voices.begin());
  librarian.store.setVoices(0, voices);
  // The bytes are complete in memory before the output is touched, so the kits file may be the
  // output file as well.
  const std::vector<std::uint8_t> bytes =
      voiceFileBytes(librarian, 0, librarian.kept.elementsLoaded);
  if (const std::error_code error = writeOut(out, bytes)) {
    failPick(shownFile({out.file, out.inImage}) + ": " + error.message());
  }
}

}  // namespace zem
