#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/catalogue.h"
#include "cli/file_voices.h"
#include "cli/tool_command.h"
#include "library/voice_record.h"

// Voices picked on the command line: FILE:VOICE, FILE:SET:VOICE (an all file's set) or #ID
// (a catalogue voice), each read from its file.
namespace zem {

/// Why a command on picked voices stops: one line, or none when it has been told already.
struct PickFailure {
  std::string line;
};

[[noreturn]] void failPick(std::string line);

/// A pick as typed: a voice of a file, or a catalogue voice by its id.
struct Pick {
  std::string text;
  std::optional<std::int64_t> id;
  std::string file;
  std::optional<int> set;
  int voice = 0;
};

/// FILE[:SET]:VOICE or #ID. The last field is the voice; the one before it is the set when it
/// is a number, unless the whole of what stands before the voice names an existing file, so
/// that a file whose name has a colon in it can be picked.
Pick readPick(std::string_view text);

/// The files picks name, each read once however many picks it gives.
class ReadFiles {
 public:
  const FileVoices& read(const VoicePlace& place);

 private:
  std::map<std::pair<std::string, std::string>, FileVoices> files_;
};

/// The set of a file a place names.
const SourceSet& setAt(const FileVoices& file, const VoicePlace& place);

/// The catalogue, opened at the first pick by id.
class CatalogueVoices {
 public:
  explicit CatalogueVoices(const ToolContext& context) : context_(context) {}
  CatalogueVoice voiceOf(std::int64_t id);

 private:
  const ToolContext& context_;
  std::optional<Catalogue> catalogue_;
};

/// The voice a pick names, read from its file, and where it lives; a catalogue voice whose
/// file changed since the scan is refused.
VoiceRecord pickedVoice(const Pick& pick, ReadFiles& files, CatalogueVoices& catalogue,
                        VoicePlace& place);

}  // namespace zem
