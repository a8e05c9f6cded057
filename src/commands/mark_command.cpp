/*
 * Turns one typed answer into a change of marks and applies it to the catalogue entry of a voice's
 * sound. The command opens the catalogue first, then asks for the voice and the change, and both
 * answers must be valid before anything is written. The sound is identified by a hash of its
 * record, with the name and the place it was found passed along. The marks are then read back, so
 * the closing line shows what the catalogue holds.
 */
#include "commands/mark_command.h"

#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/voice_hashes.h"
#include "catalogue/voice_sources.h"
#include "commands/catalogue_dialogue.h"
#include "commands/messages.h"
#include "commands/typed_numbers.h"
#include "console/console.h"
#include "library/librarian.h"
#include "text/cp437.h"
#include "text/text_forms.h"

namespace zem {
namespace {

// The answer's first word, upper-cased, and the rest after the blanks behind it.
std::pair<std::string, std::string_view> firstWord(std::string_view answer) {
  // Without a blank the word runs to the end, and the rest is empty.
  const std::size_t end = std::min(answer.find(' '), answer.size());
  std::string_view rest = answer.substr(end);
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  return {upperCase(answer.substr(0, end)), rest};
}

// One wrong tag refuses the whole answer, so no part of it is applied.
std::optional<MarkChange> tagChange(std::string_view words) {
  MarkChange change;
  while (!words.empty()) {
    auto [word, rest] = firstWord(words);
    // The word comes back upper-cased, so its length is used to take the same word as it was
    // typed.
    const std::string_view typed = words.substr(0, word.size());
    words = rest;
    const bool removing = typed.starts_with('-');
    std::optional<std::string> tag = tagWord(removing ? typed.substr(1) : typed);
    if (!tag) return std::nullopt;
    (removing ? change.removeTags : change.addTags).push_back(*std::move(tag));
  }
  // "T" with no tag words asks for no change and is refused.
  if (change.addTags.empty() && change.removeTags.empty()) return std::nullopt;
  return change;
}

// The marks as one line: "Lead One: favourite, tags pad warm, rating 4".
std::string marksLine(const std::string& name, const SoundMarks& marks) {
  std::string line;
  const auto add = [&line](const std::string& part) { line += (line.empty() ? "" : ", ") + part; };
  if (marks.favourite) add("favourite");
  if (!marks.tags.empty()) {
    std::string tags = "tags";
    for (const std::string& tag : marks.tags) tags += " " + tag;
    add(tags);
  }
  // Tested for being present, not for its value, so a rating of 0 is shown too.
  if (marks.rating) add("rating " + std::to_string(*marks.rating));
  if (!marks.note.empty()) add("a note");
  return name + ": " + (line.empty() ? "no marks" : line);
}

// A bank's file name without the blanks and zero bytes that fill it.
std::string trimmedEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

std::optional<MarkChange> markChangeOf(std::string_view answer) {
  const auto [word, rest] = firstWord(answer);
  MarkChange change;
  if ((word == "Y" || word == "N") && rest.empty()) {
    change.favourite = word == "Y";
    return change;
  }
  if (word == "T" || word == "TAG") return tagChange(rest);
  if (word == "R" || word == "RATING") {
    // Exactly one digit is taken: "R 3" gives 3, while "R 10" and a bare "R" are refused.
    if (rest.size() != 1 || rest[0] < '0' || rest[0] > '0' + kHighestRating) return std::nullopt;
    change.rating = rest[0] - '0';
    return change;
  }
  if (word == "NOTE") {
    // The note keeps its inner and trailing blanks; "NOTE" alone gives an empty one.
    const std::string note = cp437ToUtf8(rest);
    if (!noteProblem(note).empty()) return std::nullopt;
    change.note = note;
    return change;
  }
  return std::nullopt;
}

void markCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Mark Voice in Catalogue");
  std::optional<Catalogue> catalogue = openCatalogue(console, Catalogue::Access::Marks);
  if (!catalogue) return;
  console.writeLine();
  const float typed = console.askNumber("Voice To Mark (1 - 128)?");
  if (!isVoiceNumber(typed)) {
    showMessage(console, {kWrongAnswer});
    return;
  }
  const std::optional<MarkChange> change =
      markChangeOf(console.askText("Favourite (Y/N), Tag, Rating or Note?"));
  if (!change) {
    showMessage(console, {kWrongAnswer});
    return;
  }
  const int bank = librarian.currentBank;
  const int position = selectedNumber(typed);
  const VoiceRecord& record = librarian.store.voice(bank, position);
  const std::string name = voiceNameText(record.data());
  const std::string file = cp437ToUtf8(trimmedEnd(librarian.store.fileName(bank)));
  // Position 5 of bank 2 with the file name "PADS" gives "PADS:5 (bank 2 voice 5)"; a file name
  // that is all filler leaves just the part in brackets.
  const std::string place = (file.empty() ? "" : file + ":" + std::to_string(position) + " ") +
                            "(bank " + std::to_string(bank) + " voice " + std::to_string(position) +
                            ")";
  const MarkedVoice voice{soundHash(record), name, place};
  const auto marked = catalogue->mark(std::span(&voice, 1), *change);
  // The marks are read only after a successful write; otherwise the write's error is carried over,
  // so one check below handles both failures.
  const auto marks = marked ? catalogue->marksOf(std::span(&voice.soundHash, 1))
                            : Expected<std::vector<SoundMarks>, CatalogueError>(marked.error());
  if (!marks) {
    // A scan holding the catalogue, mostly: nothing was written, and row 43 says why.
    tellCatalogueFailure(console, kUnwritableCatalogue, marks.error(), catalogue->path());
    return;
  }
  // Cut after the conversion to code page 437, where a character is one byte, so the cut cannot
  // split one.
  showMessage(console, {utf8ToCp437(marksLine(name, marks->front())).substr(0, 78)});
}

}  // namespace zem
