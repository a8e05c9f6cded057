#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli/file_voices.h"
#include "cli/path_places.h"
#include "cli/tool_command.h"
#include "library/voice_record.h"

// Voices picked on the command line (FILE:VOICE, FILE:SET:VOICE, #ID), read from their files,
// and the voice file written from them: what build, fill and the mark commands share.
namespace zem {

/// Why a command stops: one line (empty when it is on the error stream already); nothing has
/// been written. zemtool tells it when a command throws it.
struct PickFailure {
  std::string line;
};
[[noreturn]] void failPick(std::string line);
/// The exit status of a command that stopped: kToolFailed, once the failure's line is on the
/// error stream.
int pickFailed(const ToolContext& context, const PickFailure& failure);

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
/// that a file whose name has a colon in it can be picked. Stops on anything else.
Pick readPick(std::string_view text);

/// The picks of a list file, or of standard input for "-": one a line, blank lines skipped, a
/// CR before the line end ignored.
std::vector<std::string> picksFromList(const ToolContext& context, const std::string& path);

/// The files picks name, each read once however many picks it gives. Only the last kHeld
/// files read are kept, so that fill, which may look at any number of candidates, holds no
/// more: a file read again after that is read anew.
class ReadFiles {
 public:
  /// Stops when the file cannot be read. The answer stands until the next read.
  const FileVoices& read(const VoicePlace& place);

  /// A few: reading a file again costs little beside keeping every one.
  static constexpr std::size_t kHeld = 16;

 private:
  using Key = std::pair<std::string, std::string>;
  std::map<Key, FileVoices> files_;
  std::deque<Key> order_;  // the files held, the first read first
};

/// The set of a file a place names; stops when there is none.
const SourceSet& setAt(const FileVoices& file, const VoicePlace& place);

/// The catalogue, opened at its first use (or the one given).
class CatalogueVoices {
 public:
  CatalogueVoices(const ToolContext& context, Catalogue* opened = nullptr)
      : context_(context), opened_(opened) {}
  Catalogue& catalogue();
  /// The voice with the id; stops when there is none.
  CatalogueVoice voiceOf(std::int64_t id);

 private:
  const ToolContext& context_;
  Catalogue* opened_;
  std::optional<Catalogue> catalogue_;
};

/// A voice as its file holds it now, and where it lives.
struct PickedVoice {
  VoiceRecord record;
  VoicePlace place;
};

/// The voice a pick names, read from its file; a catalogue voice whose file changed since the
/// scan stops the command.
PickedVoice pickedVoice(const Pick& pick, ReadFiles& files, CatalogueVoices& catalogue);

/// A catalogue voice as its file holds it now; stops when the file changed since the scan.
VoiceRecord catalogueRecord(const CatalogueVoice& voice, ReadFiles& files);

/// "FILE:VOICE" or "FILE:SET:VOICE", the file shown as one line (shownFile).
std::string pickText(const VoicePlace& place);

/// What a voice file is written from: the voices in order, up to 128 (blank voices after the
/// last), and the file whose header, drum kits and elements it takes.
struct BankToWrite {
  std::span<const VoiceRecord> voices;
  VoicePlace kits;
};

/// Stops with "OUT: already there (--force replaces it)" when the file to be written is there
/// already.
void refuseToReplace(const PathPlace& out);

/// The file a voice file written from picks takes its header, drum kits and elements from: the
/// one --kits names (`kits`, when not empty), else the first pick's.
VoicePlace kitsFile(const std::string& kits, const VoicePlace& firstPick);

/// Writes the voice file as Write File writes a bank, safely, also into a disk image; stops
/// with "OUT: reason" when it cannot.
void writeBank(const PathPlace& out, const BankToWrite& bank, ReadFiles& files);

}  // namespace zem
