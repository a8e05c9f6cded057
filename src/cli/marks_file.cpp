#include "cli/marks_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "cli/tool_command.h"
#include "system/file_errors.h"

namespace zem {
namespace {

using nlohmann::json;

constexpr std::string_view kFormat = "zembrava-marks";
constexpr int kVersion = 1;
// A hundred thousand marked sounds take about 17 MB.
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

// The characters of an open file from its start, read a buffer at a time, for the JSON parser:
// an input iterator, and the end. A read that fails throws std::system_error.
class FileCharacters {
 public:
  explicit FileCharacters(int fd) : fd_(fd) {}

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Iterator() = default;
    explicit Iterator(FileCharacters* file) : file_(file) {}
    const char& operator*() const { return file_->buffer_[file_->at_]; }
    Iterator& operator++() {
      ++file_->at_;
      return *this;
    }
    // Only the end is ever compared with: an iterator is at it once the file has no more.
    bool operator==(const Iterator& other) const { return atEnd() == other.atEnd(); }

   private:
    bool atEnd() const { return file_ == nullptr || !file_->fill(); }
    FileCharacters* file_ = nullptr;
  };

  Iterator begin() { return Iterator(this); }
  static Iterator end() { return {}; }

 private:
  // Whether a character stands at `at_`, reading on when the buffer is used up.
  bool fill() {
    if (at_ < size_) return true;
    while (true) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw std::system_error(lastError());
      at_ = 0;
      size_ = static_cast<std::size_t>(got);
      return size_ > 0;
    }
  }

  int fd_;
  std::array<char, 65536> buffer_{};
  std::size_t at_ = 0;
  std::size_t size_ = 0;
};

// Parses an export from the file's start, handing on each element of its "sounds" array,
// numbered from 1, as it is made; the elements are then let go, so that the answer holds the
// rest of the file's object with an empty "sounds" (a discarded value when the text is no
// JSON).
json parseSounds(int fd, const std::function<void(std::size_t, const json&)>& take) {
  if (::lseek(fd, 0, SEEK_SET) != 0) throw std::system_error(lastError());
  // The file's object is at depth 0, its members at 1 and the elements of its arrays at 2.
  constexpr int kMember = 1;
  constexpr int kElement = 2;
  bool lastKeyIsSounds = false;
  bool inSounds = false;
  std::size_t count = 0;
  FileCharacters characters(fd);
  return json::parse(
      characters.begin(), FileCharacters::end(),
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

// Whether the file is still as it was: the same size, modification and change times.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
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
  // Without O_NONBLOCK a pipe would hold the program at the open; only plain files are read,
  // because a device such as /dev/zero never ends.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0) return pathFailure(path, lastError().message());
  if (S_ISDIR(info.st_mode)) {
    return pathFailure(path, std::make_error_code(std::errc::is_a_directory).message());
  }
  if (!S_ISREG(info.st_mode)) return pathFailure(path, notRegularFileError().message());
  if (static_cast<std::uintmax_t>(info.st_size) > kLargestFile) {
    return pathFailure(path, "too large for marks");
  }
  // The first sound refused is told only once the whole text is known to be an export.
  std::optional<Refusal> refused;
  json text;
  try {
    text = parseSounds(file.get(), [&refused](std::size_t k, const json& sound) {
      if (refused) return;
      try {
        soundOf(sound, "sound " + std::to_string(k));
      } catch (const Refusal& refusal) {
        refused = refusal;
      }
    });
  } catch (const std::system_error& e) {
    return pathFailure(path, e.code().message());
  }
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
  if (::fstat(file.get(), &info) != 0) return pathFailure(path, lastError().message());
  return MarksFile(path, std::move(file), info);
}

void MarksFile::eachSound(const std::function<void(const SoundMarks&)>& take) const {
  const auto changed = [this] {
    throw std::runtime_error(pathFailure(path_, "changed while it was read; nothing imported"));
  };
  try {
    const json text = parseSounds(file_.get(), [&](std::size_t k, const json& sound) {
      take(soundOf(sound, "sound " + std::to_string(k)));
    });
    struct stat now {};
    if (text.is_discarded() || ::fstat(file_.get(), &now) != 0 || !sameFile(now, checked_)) {
      changed();
    }
  } catch (const Refusal&) {
    changed();
  } catch (const std::system_error& e) {
    throw std::runtime_error(pathFailure(path_, e.code().message()));
  }
}

}  // namespace zem
