#pragma once

#include <cstdint>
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

/// Voice 1 to 128 of one of the file's sets.
VoiceRecord voiceOf(const FileVoices& file, const SourceSet& set, int position);

}  // namespace zem
