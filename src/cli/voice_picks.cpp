#include "cli/voice_picks.h"

#include <algorithm>
#include <charconv>

#include "catalogue/voice_hashes.h"
#include "cli/catalogue_rows.h"
#include "cli/path_places.h"
#include "text/shown_path.h"

namespace zem {
namespace {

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
  failPick("pick '" + shownPath(text) + "': not FILE:VOICE, FILE:SET:VOICE or #ID");
}

VoiceRecord recordAt(const FileVoices& file, const VoicePlace& place) {
  return voiceOf(file, setAt(file, place), place.position);
}

// Where a typed pick's voice lives, its set told apart by the file's kind.
VoicePlace placeOfPick(const Pick& pick, ReadFiles& files) {
  const PathPlace where = placeOfPath(pick.file);
  VoicePlace place{where.file, where.inImage, pick.set.value_or(0), pick.voice};
  const bool allFile = files.read(place).sources.kind == FileKind::All;
  if (allFile && !pick.set) failPick(shownFile(place) + ": an all file: pick as FILE:SET:VOICE");
  if (!allFile && pick.set) failPick(shownFile(place) + ": not an all file: pick as FILE:VOICE");
  return place;
}

}  // namespace

void failPick(std::string line) {
  throw PickFailure{std::move(line)};
}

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
    failPick("pick '" + shownPath(text) + "': no voice " + std::to_string(*voice) + " (1 to 128)");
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

const FileVoices& ReadFiles::read(const VoicePlace& place) {
  const auto key = std::make_pair(place.file, place.inImage);
  if (const auto found = files_.find(key); found != files_.end()) return found->second;
  auto file = readFileVoices(place);
  if (!file) failPick(file.error().line);
  return files_.emplace(key, *std::move(file)).first->second;
}

const SourceSet& setAt(const FileVoices& file, const VoicePlace& place) {
  const auto found = std::find_if(file.sources.sets.begin(), file.sources.sets.end(),
                                  [&place](const SourceSet& s) { return s.number == place.set; });
  if (found == file.sources.sets.end()) {
    failPick(shownFile(place) + ": no voice set " + std::to_string(place.set));
  }
  return *found;
}

CatalogueVoice CatalogueVoices::voiceOf(std::int64_t id) {
  if (!catalogue_) {
    catalogue_ = openToolCatalogue(context_, Catalogue::Access::ReadOnly);
    // The line is out already.
    if (!catalogue_) throw PickFailure{};
  }
  auto voice = catalogue_->voiceById(id);
  if (!voice) failPick(voice.error().line);
  if (!*voice) {
    failPick(pathFailure(catalogue_->path().native(), "no voice #" + std::to_string(id)));
  }
  return **std::move(voice);
}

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
    failPick(shownFile(place) +
             ": changed since it was scanned (zemtool scan brings the catalogue up to date)");
  }
  return record;
}

}  // namespace zem
