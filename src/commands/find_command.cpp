#include "commands/find_command.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/near_copies.h"
#include "catalogue/voice_hashes.h"
#include "catalogue/voice_sources.h"
#include "commands/catalogue_dialogue.h"
#include "commands/find_filters.h"
#include "commands/messages.h"
#include "commands/typed_numbers.h"
#include "console/console.h"
#include "console/failure.h"
#include "library/librarian.h"
#include "system/file_errors.h"
#include "text/cp437.h"
#include "text/shown_path.h"

namespace zem {
namespace {

// The listing has the screen's first 24 rows, as Directory's has: a heading, the column titles,
// the hits, and the pause on row 24 below every page but the last.
constexpr int kHeadingRow = 1;
constexpr int kFirstHitRow = 3;
constexpr int kLastHitRow = 22;
constexpr int kPauseRow = 24;
constexpr std::size_t kHitsPerPage = kLastHitRow - kFirstHitRow + 1;
// A fragment found in half the collection would take many pages: a longer one narrows it.
constexpr std::size_t kMostHits = 200;

// The columns of a hit: number, name, category, file, set (blank outside an all file), voice,
// and for a near-copy the bytes its sound differs in.
constexpr std::size_t kFileWidth = 48;
constexpr std::size_t kDifferenceWidth = 5;
constexpr std::string_view kTitles =
    "  No  Name        Cat File                                             Set Voice";
constexpr std::string_view kNearTitles =
    "  No  Name        Cat File                                        Set Voice Diff";

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A path too long for its column keeps its end, where the file's own name is.
std::string fileColumn(const VoicePlace& place, std::size_t width) {
  const std::string shown = utf8ToCp437(shownFile(place));
  if (shown.size() <= width) return shown + std::string(width - shown.size(), ' ');
  return "..." + shown.substr(shown.size() - (width - 3));
}

// A favourite has a star behind its name.
std::string hitRow(std::size_t number, const CatalogueVoice& hit, const SoundMarks& marks,
                   std::optional<int> difference) {
  const VoicePlace& place = hit.place;
  const std::size_t fileWidth = difference ? kFileWidth - kDifferenceWidth : kFileWidth;
  std::string row = rightAligned(std::to_string(number), 4) + "  " +
                    std::string(hit.name.begin(), hit.name.end()) +
                    (marks.favourite ? "* " : "  ") + categoryCode(hit.category) + "  " +
                    fileColumn(place, fileWidth) + " " +
                    rightAligned(place.set == 0 ? "" : std::to_string(place.set), 3) + " " +
                    rightAligned(std::to_string(place.position), 5);
  if (difference) row += rightAligned(std::to_string(*difference), kDifferenceWidth);
  return row;
}

// Page after page of hits, under a heading, each with its difference when there are
// differences; the last page stays while the questions are asked.
void showHits(Console& console, const std::string& heading, std::size_t found,
              const std::vector<CatalogueVoice>& hits, const std::vector<SoundMarks>& marks,
              const std::vector<int>& differences) {
  console.setWholeScreenWindow();
  for (std::size_t first = 0; first < hits.size(); first += kHitsPerPage) {
    if (first > 0) {
      console.moveCursor(kPauseRow, 1);
      console.pressAnyKey();
    }
    console.clearScreen();
    console.moveCursor(kHeadingRow, 1);
    console.writeLine(heading.substr(0, Screen::kColumns));
    console.writeLine(differences.empty() ? kTitles : kNearTitles);
    const std::size_t last = std::min(first + kHitsPerPage, hits.size());
    for (std::size_t k = first; k < last; ++k) {
      console.writeLine(hitRow(k + 1, hits[k], marks[k],
                               differences.empty() ? std::nullopt : std::optional(differences[k])));
    }
  }
  if (found > hits.size()) {
    console.writeLine("... and " + std::to_string(found - hits.size()) + " more not shown");
  }
}

bool isHitNumber(float typed, std::size_t hits) {
  return typed >= 1 && typed <= static_cast<float>(hits);
}

// The marks of the hits' sounds, or nothing once the user has been told why there are none.
std::optional<std::vector<SoundMarks>> hitMarks(Console& console, const Catalogue& catalogue,
                                                const std::vector<CatalogueVoice>& hits) {
  std::vector<std::uint64_t> sounds;
  sounds.reserve(hits.size());
  for (const CatalogueVoice& hit : hits) sounds.push_back(hit.soundHash);
  auto marks = catalogue.marksOf(sounds);
  if (!marks) {
    tellCatalogueFailure(console, kUnreadableCatalogue, marks.error(), catalogue.path());
    return std::nullopt;
  }
  return *std::move(marks);
}

// Asks which hit goes to which voice of the bank on show, and copies it as its file holds it
// now, provided that is still the voice the catalogue saw.
void copyHit(Librarian& librarian, Console& console, const std::vector<CatalogueVoice>& hits) {
  // The questions stand in the menu's rows, below the last page.
  console.setTextWindow(kTextWindowTop, kTextWindowBottom);
  console.clearTextWindow();
  console.writeLine();
  const float hit = console.readNumber(std::string(kQuestionIndent) + "Hit to Copy?", false);
  if (!isHitNumber(hit, hits.size())) {
    showMessage(console, {kWrongAnswer});
    return;
  }
  const float voice = console.readNumber(std::string(kQuestionIndent) + "Voice To Copy To (Bank " +
                                             std::to_string(librarian.currentBank) + ")?",
                                         false);
  if (!isVoiceNumber(voice)) {
    showMessage(console, {kWrongAnswer});
    return;
  }
  const CatalogueVoice& chosen = hits[static_cast<std::size_t>(selectedNumber(hit) - 1)];
  const auto record = fetchVoice(chosen.place);
  if (!record) {
    reportFileNotFound(console, reasonRow(record.error(),
                                          {shownFile(chosen.place), shownPath(chosen.place.file)}));
  }
  if (voiceHash(*record) != chosen.voiceHash) {
    showMessage(console,
                {"That File has Changed since the Catalogue was made - run zemtool scan!"});
    return;
  }
  copyVoice(*record, librarian.store.voice(librarian.currentBank, selectedNumber(voice)));
  librarian.store.markChanged(librarian.currentBank);
}

// Whether the search failed, the user told why.
template <typename Found>
bool searchFailed(Console& console, const Catalogue& catalogue, const Found& found) {
  if (found) return false;
  tellCatalogueFailure(console, kUnreadableCatalogue, found.error(), catalogue.path());
  return true;
}

// What a search found: nothing, or the hits it fetched (the first of the `found`) page after
// page under the heading, and one of them copied to the bank on show.
void offerHits(Librarian& librarian, Console& console, const Catalogue& catalogue,
               const std::string& heading, std::size_t found,
               const std::vector<CatalogueVoice>& hits, const std::vector<int>& differences) {
  if (found == 0) {
    showMessage(console, {"No Voice Found!"});
    return;
  }
  const std::optional<std::vector<SoundMarks>> marks = hitMarks(console, catalogue, hits);
  if (!marks) return;
  showHits(console, heading, found, hits, *marks, differences);
  copyHit(librarian, console, hits);
}

}  // namespace

void findCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Find Voice in Catalogue");
  const std::optional<Catalogue> catalogue = openCatalogue(console, Catalogue::Access::ReadOnly);
  if (!catalogue) return;
  console.writeLine();
  const std::string fragment = console.readText("          Part of the Name to Find", true);
  if (fragment.empty()) return;
  const std::optional<FindQuery> query = typedFindQuery(fragment);
  if (!query) {
    showMessage(console, {kWrongAnswer});
    return;
  }
  // Only the hits that can be shown are fetched; the rest are counted.
  std::vector<CatalogueVoice> hits;
  const auto found = catalogue->find(
      *query, [&hits](const CatalogueVoice& hit) { hits.push_back(hit); }, kMostHits);
  if (searchFailed(console, *catalogue, found)) return;
  offerHits(librarian, console, *catalogue,
            " Voices with \"" + fragment + "\" in their names: " + std::to_string(*found), *found,
            hits, {});
}

void findSimilarCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Find Similar Voices in Catalogue");
  const std::optional<Catalogue> catalogue = openCatalogue(console, Catalogue::Access::ReadOnly);
  if (!catalogue) return;
  console.writeLine();
  const float voice =
      console.readNumber(std::string(kQuestionIndent) + "Voice To Match (1 - 128)?", false);
  if (!isVoiceNumber(voice)) {
    showMessage(console, {kWrongAnswer});
    return;
  }
  const std::optional<int> limit = askMostDifference(console);
  if (!limit) return;
  const VoiceRecord& asked = librarian.store.voice(librarian.currentBank, selectedNumber(voice));
  // Only the hits shown are fetched; the count is of them all.
  std::vector<CatalogueVoice> hits;
  std::vector<int> differences;
  const auto found = catalogue->similar(
      near_copies::soundOf(asked), *limit,
      [&](const NearVoice& hit) {
        hits.push_back(hit.voice);
        differences.push_back(hit.difference);
      },
      kMostHits);
  if (searchFailed(console, *catalogue, found)) return;
  const std::uint64_t count = found->voicesWithin;
  offerHits(librarian, console, *catalogue,
            " Voices differing from voice " + std::to_string(selectedNumber(voice)) +
                " in at most " + std::to_string(*limit) + " bytes: " + std::to_string(count),
            count, hits, differences);
}

}  // namespace zem
