#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue_types.h"
#include "library/voice_file_format.h"
#include "text/expected.h"

namespace zem {

/// A voice set in a file's bytes: its number as the catalogue counts (0 for the one set of a
/// voice or song file, 1.. for the sets of an all file) and where its 128 records start.
struct SourceSet {
  int number = 0;
  std::size_t records = 0;
};

/// The voice sets a file holds, recognised by its contents as Load File does: a voice file is
/// one set, a song file its first voice set, an all file every voice set in it. A file of no
/// kind of the keyboard's has kind Unknown and no sets; so has a song file without a set.
struct VoiceSources {
  FileKind kind = FileKind::Unknown;
  std::vector<SourceSet> sets;
};

/// The sets of a file's bytes, or why they cannot be trusted: the librarian reads a file that
/// ends inside its voices as if zeros followed, but a catalogue would record voices that are
/// not in the file, so a file whose bytes end inside the records of one of its sets has none
/// ("cut short in the voices of set 3: 40000 of 70016 bytes").
Expected<VoiceSources, std::string> voiceSourcesOf(std::span<const std::uint8_t> bytes);

/// The record of a voice 1 to 128 of a set that voiceSourcesOf found in the same bytes.
const std::uint8_t* voiceRecordAt(std::span<const std::uint8_t> bytes, const SourceSet& set,
                                  int position);

/// A voice's name (its first 10 bytes) as UTF-8, each byte the character code page 437 shows
/// for it, without the blanks at its end.
std::string voiceNameText(const std::uint8_t* record);

/// The bytes of a plain file (no larger than any keyboard file), or of a file inside a disk
/// image when inImage is not empty; the error line names the file.
Expected<std::vector<std::uint8_t>, CatalogueError> readPlaceFile(const VoicePlace& place);

/// The voice at a place, read from its file again.
Expected<VoiceRecord, CatalogueError> fetchVoice(const VoicePlace& place);

}  // namespace zem
