#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the user knows of a sound: a favourite mark, a rating, a note and tags, kept in the
// catalogue by the sound's hash (bytes 12 to 256), so that they follow every copy of the sound.
namespace zem {

inline constexpr std::size_t kLongestTag = 32;
inline constexpr std::size_t kLongestNote = 255;
inline constexpr int kHighestRating = 5;
/// What stands between two notes joined into one.
inline constexpr std::string_view kNoteJoint = " | ";

/// The tag as it is kept, in lower case; nothing when the text is no tag: 1 to 32 letters
/// (a to z, either case), digits, '-' and '_'.
std::optional<std::string> tagWord(std::string_view text);

/// Why the text can be no note: it is no UTF-8, holds a control character (a line end) or is
/// longer than 255 characters; "" when it can.
std::string noteProblem(std::string_view text);

/// The marks of one sound. A sound without marks has the default values.
struct SoundMarks {
  std::uint64_t soundHash = 0;
  bool favourite = false;
  std::optional<int> rating;      ///< 0 to 5
  std::vector<std::string> tags;  ///< tag words, sorted, each once
  std::string note;               ///< one line of UTF-8, at most 255 characters; "" for none
  std::string noteName;           ///< the name of the voice the note was written on
  std::string notePlace;          ///< and where that voice was ("FILE:VOICE", "bank 3 voice 7")
  std::string name;               ///< the name and place of the voice last marked, for reading
  std::string place;
  bool operator==(const SoundMarks&) const = default;
  /// True when no mark is set.
  bool empty() const { return !favourite && !rating && tags.empty() && note.empty(); }
};

/// Which marks a voice must have to be found: every tag, the favourite mark, a rating of at
/// least so much.
struct MarkFilter {
  std::vector<std::string> tags;  ///< tag words
  bool favourite = false;
  std::optional<int> rating;
  bool any() const { return !tags.empty() || favourite || rating; }
};

/// True when the marks are those the filter asks for.
bool matches(const SoundMarks& marks, const MarkFilter& filter);

/// A voice being marked: its sound, and its name and place as the user sees them.
struct MarkedVoice {
  std::uint64_t soundHash = 0;
  std::string name;
  std::string place;
};

/// What a mark command changes; what it leaves unset stays as it was.
struct MarkChange {
  std::vector<std::string> addTags;     ///< tag words
  std::vector<std::string> removeTags;  ///< tag words
  std::optional<bool> favourite;
  std::optional<int> rating;
  std::optional<std::string> note;  ///< "" removes the note
};

/// The marks after the change, the voice marked named in them.
SoundMarks changedMarks(SoundMarks marks, const MarkChange& change, const MarkedVoice& voice);

/// The marks of one sound after an import: the tags of both, the favourite mark when either
/// has it, the higher rating, and notes that differ joined with " | " (the note kept first)
/// while they fit in 255 bytes. A note already held, whole or as one of the joined parts,
/// changes nothing. When the joined notes would not fit, the kept note stays and
/// noteLeftOut is set.
struct MergedMarks {
  SoundMarks marks;
  bool noteLeftOut = false;
};
MergedMarks mergedMarks(const SoundMarks& kept, const SoundMarks& imported);

/// A tag with the number of sounds that have it and of the catalogue's voices of those sounds.
struct TagCount {
  std::string tag;
  std::uint64_t sounds = 0;
  std::uint64_t voices = 0;
  bool operator==(const TagCount&) const = default;
};

/// A marked sound and the number of the catalogue's voices that have it (0 for an orphan).
struct MarkedSound {
  SoundMarks marks;
  std::uint64_t voices = 0;
};

/// What an import did.
struct ImportSummary {
  std::uint64_t sounds = 0;                 ///< in the file
  std::uint64_t changed = 0;                ///< whose marks the import changed
  std::vector<std::uint64_t> notesLeftOut;  ///< sounds whose imported note did not fit
};

}  // namespace zem
