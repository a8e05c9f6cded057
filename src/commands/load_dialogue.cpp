#include "commands/load_dialogue.h"

#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "library/librarian.h"
#include "library/load_apply.h"
#include "library/voice_file_format.h"
#include "storage/typed_files.h"
#include "system/file_errors.h"
#include "text/text_forms.h"

namespace zem {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kNotRecognised = "Not a Voice, Song/Voice, or All File.  Can't Load...";
constexpr std::string_view kSearching = "Searching Song File for Voices...Please Wait";
constexpr std::string_view kLoadingAll = "Loading All Voices.... Please Wait...";
constexpr int kSearchRow = 35;
constexpr int kSearchColumn = 15;
constexpr std::size_t kSearchBlankWidth = 51;
constexpr int kLoadingRow = 24;

LoadResult notRecognised(Console& console) {
  console.moveCursor(1);
  console.writeLine(kNotRecognised);
  console.pressAnyKey();
  return LoadResult::NotRecognised;
}

// A song file without a voice set holds nothing to load, so it is refused like a stranger.
LoadResult loadSongFile(Librarian& librarian, Console& console, Bytes bytes, std::string_view path,
                        int bank) {
  const std::vector<std::size_t> sets = findVoiceSets(bytes, 1);
  if (sets.empty()) return notRecognised(console);
  applyVoiceSet(librarian, bank, parseVoiceSet(bytes, sets.front()), path);
  librarian.currentBank = bank;
  return LoadResult::Loaded;
}

// The counting pass: the search message blinks once for every record looked at, and no more
// sets are counted than there are banks after bank 0. Nothing is shown until the start-bank
// question waits, so only the last blank and the message after it are ever seen: they are
// written once, after the count, and a file of a few megabytes is counted at once.
int countVoiceSets(Console& console, Bytes bytes, int most) {
  int count = 0;
  bool blanked = false;
  for (std::size_t at = 0; at < bytes.size(); at += voice_set::kSearchRecordSize) {
    if (isVoiceSetMarker(bytes, at)) ++count;
    if (count == most) break;
    blanked = true;
  }
  if (blanked) {
    console.moveCursor(kSearchRow, 1);
    console.showCentred(std::string(kSearchBlankWidth, ' '));
  }
  console.moveCursor(kSearchRow, kSearchColumn);
  console.writeLine(kSearching);
  return count;
}

// Asked until the sets fit from the answer on; there is no way out but a valid bank.
int askStartBank(Console& console, int count, int topBank) {
  const int last = topBank - (count - 1);
  const std::string question = "     " + printedNumber(count) +
                               "sound banks found in file...start from which bank " + "(0 -" +
                               numberText(last) + ")";
  while (true) {
    console.writeLine();
    console.writeLine();
    const long long answer = roundHalfEven(console.readNumber(question, true));
    if (answer >= 0 && answer <= last) return static_cast<int>(answer);
  }
}

LoadResult loadAllFile(Librarian& librarian, Console& console, Bytes bytes, std::string_view path) {
  const int count = countVoiceSets(console, bytes, librarian.store.topBank());
  // With no set the question would offer a bank past the last one.
  if (count == 0) return notRecognised(console);
  const int first = askStartBank(console, count, librarian.store.topBank());
  console.clearScreen();
  console.moveCursor(kLoadingRow, 1);
  console.showCentred(kLoadingAll);
  console.present();
  // The loading search skips each set's contents, so it can find fewer sets than were
  // counted; only whole sets that were found are loaded.
  const std::vector<std::size_t> sets = findVoiceSets(bytes, static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < sets.size(); ++i) {
    applyVoiceSet(librarian, first + static_cast<int>(i), parseVoiceSet(bytes, sets[i]), path);
  }
  librarian.currentBank = first;
  return LoadResult::Loaded;
}

}  // namespace

LoadOutcome loadFile(Librarian& librarian, Console& console, std::string_view path, int bank) {
  return loadFile(librarian, console, path, bank, [](std::string_view typedPath) {
    return readTypedFile(typedPath, kLargestFileSize);
  });
}

LoadOutcome loadFile(Librarian& librarian, Console& console, std::string_view path, int bank,
                     const ReadWholeFile& read) {
  // The whole file is read before anything changes, so a read that fails part-way leaves
  // every bank, name and kept piece as it was.
  const FileBytes file = read(path);
  if (file.status == FileBytes::Status::CannotOpen) return {LoadResult::CannotOpen, file.error};
  if (file.status == FileBytes::Status::ReadFailed) {
    reportAborted(console, failureReason(path, file.error));
  }
  if (file.status == FileBytes::Status::TooLarge) return {notRecognised(console), {}};
  const Bytes bytes(file.bytes);
  switch (fileKindOf(bytes)) {
    case FileKind::Voice:
      applyVoiceFile(librarian, bank, parseVoiceFile(bytes), path);
      return {LoadResult::Loaded, {}};
    case FileKind::Song:
      return {loadSongFile(librarian, console, bytes, path, bank), {}};
    case FileKind::All:
      return {loadAllFile(librarian, console, bytes, path), {}};
    case FileKind::Unknown:
      break;
  }
  return {notRecognised(console), {}};
}

}  // namespace zem
