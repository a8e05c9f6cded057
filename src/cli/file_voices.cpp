/*
 * Reads a file whole and pairs its bytes with the voice sets found in them, so that voiceOf can
 * copy out records later.
 */
#include "cli/file_voices.h"

#include <algorithm>

namespace zem {

Expected<FileVoices, CatalogueError> fileVoicesOf(std::vector<std::uint8_t> bytes,
                                                  std::string_view shown) {
  auto sources = voiceSourcesOf(bytes);
  if (!sources) return CatalogueError{std::string(shown) + ": " + sources.error()};
  if (sources->sets.empty()) {
    return CatalogueError{std::string(shown) + ": not a voice, song or all file"};
  }
  // The sets hold offsets and not pointers, so they stay right when the bytes move into the
  // result.
  return FileVoices{std::move(bytes), *std::move(sources)};
}

Expected<FileVoices, CatalogueError> readFileVoices(const VoicePlace& place) {
  auto bytes = readPlaceFile(place);
  if (!bytes) return bytes.error();
  return fileVoicesOf(*std::move(bytes), shownFile(place));
}

// The position is not checked here; the caller must keep it within 1 to 128.
VoiceRecord voiceOf(const FileVoices& file, const SourceSet& set, int position) {
  const std::uint8_t* at = voiceRecordAt(file.bytes, set, position);
  VoiceRecord record;
  std::copy(at, at + record.size(), record.begin());
  return record;
}

}  // namespace zem
