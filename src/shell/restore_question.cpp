#include "shell/restore_question.h"

#include <string>

#include "console/console.h"
#include "text/cp437.h"
#include "text/text_forms.h"

namespace zem {
namespace {

// The same rows as the report of a missing default voice file: the text from row 5, the
// question or the pause on row 8.
constexpr int kTextRow = 5;
constexpr int kQuestionRow = 8;
constexpr std::size_t kWidestCentred = 78;

// A text too wide to centre stands in rows of its own, broken after a slash or at a blank.
void showCentredOrWrapped(Console& console, std::string_view text) {
  if (text.size() <= kWidestCentred) {
    console.showCentred(text);
  } else {
    for (const std::string& line : wrappedLines(text, static_cast<std::size_t>(Screen::kColumns)))
      console.writeLine(line);
  }
}

}  // namespace

bool askToRestore(Console& console, int unsavedBanks, std::string_view lastChange) {
  console.clearScreen();
  console.moveCursor(kTextRow, 1);
  // One sentence, broken before its parenthesis to fit the rows.
  console.showCentred("A session that did not end normally left unsaved work");
  console.showCentred("(" + std::to_string(unsavedBanks) +
                      (unsavedBanks == 1 ? " bank" : " banks") + " not saved, last change " +
                      std::string(lastChange) + ").");
  console.moveCursor(kQuestionRow, 1);
  try {
    return upperCase(console.askText("Restore it? (Y/N)")) == "Y";
  } catch (const Cancelled&) {
    return false;  // Esc leaves the question unanswered: like every answer but Y
  }
}

void reportJournalNotRestored(Console& console, std::string_view why,
                              const std::filesystem::path& keptAt) {
  console.clearScreen();
  console.moveCursor(kTextRow, 1);
  showCentredOrWrapped(console, "ZEMBRAVA.SES " + std::string(why) +
                                    " and was not restored; it is kept at " +
                                    utf8ToCp437(keptAt.string()));
  console.writeLine();
  console.moveCursor(std::max(console.cursorRow(), kQuestionRow), 1);
  console.pressAnyKey();
}

}  // namespace zem
