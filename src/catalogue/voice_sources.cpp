/*
 * Turns a file's bytes into voice sets and reads single voices out of them. readPlaceFile brings
 * the bytes from disk or from inside an image, voiceSourcesOf finds where each set's records start
 * and refuses a file that ends too early, and voiceRecordAt then reaches a record by arithmetic
 * alone. fetchVoice runs them in that order, because voiceRecordAt checks no bounds of its own.
 */
#include "catalogue/voice_sources.h"

#include <limits>

#include "storage/disk_images.h"
#include "system/file_bytes.h"
#include "text/cp437.h"
#include "text/shown_path.h"

namespace zem {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::string cutShort(const SourceSet& set, FileKind kind, std::size_t size) {
  const std::string where =
      kind == FileKind::All ? "the voices of set " + std::to_string(set.number) : "its voices";
  // The second number is the least size the file needs for this set: where its records start plus
  // their whole length.
  return "cut short in " + where + ": " + std::to_string(size) + " of " +
         std::to_string(set.records + voice_file::kRecords.size) + " bytes";
}

std::vector<SourceSet> setsOf(Bytes bytes, FileKind kind) {
  switch (kind) {
    case FileKind::Voice:
      return {{0, voice_file::kRecords.offset}};
    case FileKind::Song:
    case FileKind::All: {
      const bool all = kind == FileKind::All;
      const std::vector<std::size_t> found =
          findVoiceSets(bytes, all ? std::numeric_limits<std::size_t>::max() : 1);
      std::vector<SourceSet> sets;
      sets.reserve(found.size());
      for (std::size_t i = 0; i < found.size(); ++i) {
        // found[i] is where a set begins, so the offset of the records within a set is added. The
        // first set of an all file gets number 1; a song file's one set gets 0, as a voice file's
        // does.
        sets.push_back({all ? static_cast<int>(i) + 1 : 0, found[i] + voice_set::kRecords.offset});
      }
      return sets;
    }
    case FileKind::Unknown:
      break;
  }
  return {};
}

std::string failed(const VoicePlace& place, const std::string& reason) {
  return shownFile(place) + ": " + reason;
}

}  // namespace

std::string shownFile(const VoicePlace& place) {
  if (place.inImage.empty()) return shownPath(place.file);
  return shownPath(place.file + "/" + place.inImage);
}

Expected<VoiceSources, std::string> voiceSourcesOf(Bytes bytes) {
  VoiceSources sources{fileKindOf(bytes), {}};
  sources.sets = setsOf(bytes, sources.kind);
  for (const SourceSet& set : sources.sets) {
    // A file that ends exactly with the last record passes. One set cut short fails the whole
    // file, even when the sets before it are complete.
    if (set.records + voice_file::kRecords.size > bytes.size()) {
      return cutShort(set, sources.kind, bytes.size());
    }
  }
  return sources;
}

std::string voiceNameText(const std::uint8_t* record) {
  std::string text = cp437Glyphs({reinterpret_cast<const char*>(record), kNameLength});
  // For a name of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Position 3 lies 2 * 256 = 512 bytes after set.records. The pointer leads into bytes and is good
// only as long as they are.
const std::uint8_t* voiceRecordAt(Bytes bytes, const SourceSet& set, int position) {
  return bytes.data() + set.records + static_cast<std::size_t>(position - 1) * sizeof(VoiceRecord);
}

Expected<std::vector<std::uint8_t>, CatalogueError> readPlaceFile(const VoicePlace& place) {
  if (place.inImage.empty()) {
    FileBytes file = readWholeFile(place.file, kLargestFileSize);
    if (file.status == FileBytes::Status::TooLarge) {
      return CatalogueError{failed(place, "larger than any file of the keyboard's")};
    }
    if (file.status != FileBytes::Status::Read) {
      return CatalogueError{failed(place, file.error.message())};
    }
    return std::move(file.bytes);
  }
  auto image = openDiskImage(place.file);
  if (!image) {
    const ImageOpenFailure failure = image.error();
    const bool noImage = failure.error == std::errc::not_a_directory;
    return CatalogueError{shownPath(place.file) + ": " +
                          (noImage ? std::string("not a disk image") : failure.error.message())};
  }
  auto bytes = image->read(place.inImage);
  if (!bytes) return CatalogueError{failed(place, std::string(describe(bytes.error())))};
  return *std::move(bytes);
}

Expected<VoiceRecord, CatalogueError> fetchVoice(const VoicePlace& place) {
  const auto bytes = readPlaceFile(place);
  if (!bytes) return bytes.error();
  const auto sources = voiceSourcesOf(*bytes);
  if (!sources) return CatalogueError{failed(place, sources.error())};
  if (sources->kind == FileKind::Unknown) {
    return CatalogueError{failed(place, "not a voice, song or all file")};
  }
  // This must come before voiceRecordAt: position 0 would point 256 bytes before the set, and 129
  // just past its last record.
  if (place.position < 1 || place.position > kVoicesPerBank) {
    return CatalogueError{failed(place, "no voice " + std::to_string(place.position))};
  }
  for (const SourceSet& set : sources->sets) {
    // Sets are matched by number, not by index, so a place in a voice or song file must have set
    // 0.
    if (set.number != place.set) continue;
    VoiceRecord record;
    const std::uint8_t* at = voiceRecordAt(*bytes, set, place.position);
    std::copy(at, at + record.size(), record.begin());
    return record;
  }
  return CatalogueError{failed(place, "no voice set " + std::to_string(place.set))};
}

}  // namespace zem
