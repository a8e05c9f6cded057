#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_types.h"
#include "catalogue/voice_sources.h"
#include "library/voice_record.h"
#include "text/expected.h"

namespace zem {

/// A voice, song or all file read whole, with its voice sets.
struct FileVoices {
  std::vector<std::uint8_t> bytes;
  VoiceSources sources;  ///< at least one set
};

/// The file at a place (a plain file or one inside a disk image) and its voice sets; the line
/// "PATH: reason" when it cannot be read, is cut short in its voices or holds no voice set.
Expected<FileVoices, CatalogueError> readFileVoices(const VoicePlace& place);

/// The voice sets of a file's bytes, read elsewhere (standard input); the line "SHOWN: reason"
/// as readFileVoices gives it when they are no voice, song or all file.
Expected<FileVoices, CatalogueError> fileVoicesOf(std::vector<std::uint8_t> bytes,
                                                  std::string_view shown);

/// Voice 1 to 128 of one of the file's sets.
VoiceRecord voiceOf(const FileVoices& file, const SourceSet& set, int position);

}  // namespace zem
