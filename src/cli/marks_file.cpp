#include "cli/marks_file.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "cli/tool_command.h"
#include "system/file_bytes.h"

namespace zem {
namespace {

using nlohmann::json;

constexpr std::string_view kFormat = "zembrava-marks";
constexpr int kVersion = 1;
// A hundred thousand marked sounds take about 30 MB.
constexpr std::size_t kLargestFile = std::size_t{1} << 30;

// Why an export is refused: the place in it and what is wrong there.
struct Refusal {
  std::string reason;
};

[[noreturn]] void refuse(std::string reason) {
  throw Refusal{std::move(reason)};
}

const json& member(const json& object, const char* key, json::value_t type, const std::string& at) {
  const auto found = object.find(key);
  if (found == object.end() || found->type() != type) {
    refuse(at + (found == object.end() ? " has no " : " has a wrong ") + key);
  }
  return *found;
}

// A string member that may be left out.
std::string optionalText(const json& object, const char* key, const std::string& at) {
  if (!object.contains(key)) return "";
  return member(object, key, json::value_t::string, at).get<std::string>();
}

SoundMarks soundOf(const json& sound, const std::string& at) {
  if (!sound.is_object()) refuse(at + " is not an object");
  SoundMarks marks;
  const std::string hash =
      member(sound, "sound_hash", json::value_t::string, at).get<std::string>();
  const auto [end, error] =
      std::from_chars(hash.data(), hash.data() + hash.size(), marks.soundHash, 16);
  if (hash.size() != 16 || error != std::errc() || end != hash.data() + hash.size()) {
    refuse(at + ": sound_hash is not 16 hex digits");
  }
  if (sound.contains("favourite")) {
    marks.favourite = member(sound, "favourite", json::value_t::boolean, at).get<bool>();
  }
  if (sound.contains("rating") && !sound["rating"].is_null()) {
    const json& rating = sound["rating"];
    if (!rating.is_number_integer() || rating.get<int>() < 0 ||
        rating.get<int>() > kHighestRating) {
      refuse(at + ": rating is not 0 to 5");
    }
    marks.rating = rating.get<int>();
  }
  if (sound.contains("tags")) {
    for (const json& tag : member(sound, "tags", json::value_t::array, at)) {
      const std::optional<std::string> word =
          tag.is_string() ? tagWord(tag.get<std::string>()) : std::nullopt;
      if (!word) refuse(at + ": a tag is 1 to 32 letters, digits, '-' and '_'");
      if (std::find(marks.tags.begin(), marks.tags.end(), *word) == marks.tags.end()) {
        marks.tags.push_back(*word);
      }
    }
    std::sort(marks.tags.begin(), marks.tags.end());
  }
  marks.note = optionalText(sound, "note", at);
  if (const std::string problem = noteProblem(marks.note); !problem.empty()) {
    refuse(at + ": " + problem);
  }
  if (!marks.note.empty()) {
    marks.noteName = optionalText(sound, "note_name", at);
    marks.notePlace = optionalText(sound, "note_place", at);
  }
  marks.name = optionalText(sound, "name", at);
  marks.place = optionalText(sound, "place", at);
  return marks;
}

// Parses an export, handing on each element of its "sounds" array, numbered from 1, as it is
// made; the elements are then let go, so that the answer holds the rest of the file's object
// with an empty "sounds" (a discarded value when the text is no JSON).
json parseSounds(const std::vector<std::uint8_t>& bytes,
                 const std::function<void(std::size_t, const json&)>& take) {
  // The file's object is at depth 0, its members at 1 and the elements of its arrays at 2.
  constexpr int kMember = 1;
  constexpr int kElement = 2;
  bool lastKeyIsSounds = false;
  bool inSounds = false;
  std::size_t count = 0;
  return json::parse(
      bytes.begin(), bytes.end(),
      [&](int depth, json::parse_event_t event, json& parsed) {
        using Event = json::parse_event_t;
        if (depth == kMember) {
          if (event == Event::key) lastKeyIsSounds = parsed == "sounds";
          if (event == Event::array_start) inSounds = lastKeyIsSounds;
          if (event == Event::array_end) inSounds = false;
          return true;
        }
        const bool element =
            inSounds && depth == kElement &&
            (event == Event::object_end || event == Event::array_end || event == Event::value);
        if (!element) return true;
        take(++count, parsed);
        return false;
      },
      false);
}

}  // namespace

MarksFileText::MarksFileText(const ByteSink& put) : put_(put) {
  nlohmann::ordered_json head = nlohmann::ordered_json::object();
  head["format"] = kFormat;
  head["version"] = kVersion;
  head["sounds"] = nlohmann::ordered_json::array();
  // The sounds go in the array at the end: "[]\n}" without its "]\n}".
  std::string text = head.dump(2);
  text.erase(text.rfind("[]") + 1);
  write(text);
}

void MarksFileText::add(const MarkedSound& sound) {
  const SoundMarks& marks = sound.marks;
  char hash[17];
  const auto written = std::to_chars(hash, hash + 16, marks.soundHash, 16);
  std::string hex(hash, written.ptr);
  hex.insert(0, 16 - hex.size(), '0');
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  entry["sound_hash"] = hex;
  entry["name"] = marks.name;
  entry["place"] = marks.place;
  entry["favourite"] = marks.favourite;
  if (marks.rating) entry["rating"] = *marks.rating;
  entry["tags"] = marks.tags;
  if (!marks.note.empty()) {
    entry["note"] = marks.note;
    entry["note_name"] = marks.noteName;
    entry["note_place"] = marks.notePlace;
  }
  // Each line of the object indented by two levels, as it stands in the array. JSON text holds
  // no line end of its own.
  std::string text = entry.dump(2);
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 5)) {
    text.insert(at + 1, "    ");
  }
  text.insert(0, empty_ ? "\n    " : ",\n    ");
  write(text);
  empty_ = false;
}

void MarksFileText::finish() {
  write(empty_ ? "]\n}\n" : "\n  ]\n}\n");
}

void MarksFileText::write(std::string_view text) {
  put_(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Expected<MarksFile, std::string> MarksFile::read(const std::string& path) {
  FileBytes file = readWholeFile(path, kLargestFile);
  if (file.status == FileBytes::Status::TooLarge) return pathFailure(path, "too large for marks");
  if (file.status != FileBytes::Status::Read) return pathFailure(path, file.error.message());
  // The first sound refused is told only once the whole text is known to be an export.
  std::optional<Refusal> refused;
  const json text = parseSounds(file.bytes, [&refused](std::size_t k, const json& sound) {
    if (refused) return;
    try {
      soundOf(sound, "sound " + std::to_string(k));
    } catch (const Refusal& refusal) {
      refused = refusal;
    }
  });
  if (text.is_discarded()) return pathFailure(path, "not JSON, so no export of marks");
  try {
    if (!text.is_object() || !text.contains("format") || text["format"] != kFormat) {
      refuse(R"(no export of marks (no "format": "zembrava-marks"))");
    }
    if (member(text, "version", json::value_t::number_unsigned, "the file") != kVersion) {
      refuse("marks of another version");
    }
    member(text, "sounds", json::value_t::array, "the file");
    if (refused) throw *refused;
  } catch (const Refusal& refusal) {
    return pathFailure(path, refusal.reason + "; nothing imported");
  }
  return MarksFile(std::move(file.bytes));
}

void MarksFile::eachSound(const std::function<void(const SoundMarks&)>& take) const {
  parseSounds(bytes_, [&take](std::size_t k, const json& sound) {
    take(soundOf(sound, "sound " + std::to_string(k)));
  });
}

}  // namespace zem
