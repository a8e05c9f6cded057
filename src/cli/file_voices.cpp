#include "cli/file_voices.h"

#include <algorithm>

namespace zem {

Expected<FileVoices, CatalogueError> readFileVoices(const VoicePlace& place) {
  auto bytes = readPlaceFile(place);
  if (!bytes) return bytes.error();
  auto sources = voiceSourcesOf(*bytes);
  if (!sources) return CatalogueError{shownFile(place) + ": " + sources.error()};
  if (sources->sets.empty()) {
    return CatalogueError{shownFile(place) + ": not a voice, song or all file"};
  }
  return FileVoices{*std::move(bytes), *std::move(sources)};
}

VoiceRecord voiceOf(const FileVoices& file, const SourceSet& set, int position) {
  const std::uint8_t* at = voiceRecordAt(file.bytes, set, position);
  VoiceRecord record;
  std::copy(at, at + record.size(), record.begin());
  return record;
}

}  // namespace zem
