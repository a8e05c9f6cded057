#include "commands/file_commands.h"

#include <string>
#include <string_view>
#include <system_error>

#include "commands/file_listing.h"
#include "commands/load_dialogue.h"
#include "commands/typed_numbers.h"
#include "console/console.h"
#include "console/failure.h"
#include "library/librarian.h"
#include "library/voice_file_bytes.h"
#include "storage/folder_names.h"
#include "storage/typed_files.h"
#include "system/file_errors.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kVoiceExtension = ".A1V";
constexpr std::string_view kListingPattern = "*.a1*";
constexpr int kFirstListingRow = 2;
// The listing leaves room below it for the directions and the question that follow.
constexpr int kLastListingRow = 30;
constexpr std::size_t kShortNameLength = 8;
constexpr int kShortNameColumn = 50;
constexpr std::string_view kSaveTitle = "                       Save Voice File Option";

/// The typed name with ".A1V" added when the file's own name has no point; a point in a
/// folder name does not make the file's name one with an extension.
std::string withVoiceExtension(std::string name) {
  const std::size_t slash = name.rfind('/');
  if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
    name += kVoiceExtension;
  }
  return name;
}

/// Where a bank is to be written, and whether with the internal elements.
struct WriteChoice {
  std::string path;  ///< code page 437, as typed
  bool withElements = false;
};

WriteChoice askShortName(const Librarian& librarian, Console& console, std::string_view answer) {
  WriteChoice choice{std::string(answer.substr(0, kShortNameLength)) +
                     std::string(kVoiceExtension)};
  if (librarian.kept.elementsLoaded) {
    console.writeLine();
    console.showCentred("Internal Elements were loaded previously.");
    choice.withElements =
        upperCase(console.askText("Do you want to include these elements in the output file?")) ==
        "Y";
  }
  return choice;
}

WriteChoice askFullPath(Console& console) {
  console.clearTextWindow();
  console.setColours(Colour::Cyan, Colour::Black);
  console.writeLine(kSaveTitle);
  console.writeLine("                Current Displayed Bank will be saved!");
  console.writeLine();
  console.writeLine("         Enter full Path and File Name (Include Extension .A1V)");
  console.setColours(Colour::White, Colour::Black);
  console.writeLine("                  Example : C:\\W5FILES\\NEWFILE.A1V");
  return {console.readText(std::string(22, ' '), false, completeFileName)};
}

}  // namespace

void loadFileCommand(Librarian& librarian, Console& console) {
  console.setColours(Colour::Cyan, Colour::Black);
  console.clearTextWindow();
  console.showCentred("Load File Option");
  console.writeLine();
  console.writeLine();
  const int top = librarian.store.topBank();
  const float typed = console.readNumber(
      "                     Which Bank to Load to? (0 -" + numberText(top) + ")", true);
  if (!isBankNumber(typed, librarian.store)) {
    console.showCentred("Out of Range!");
    console.waitForKey();
    return;
  }
  const int bank = selectedNumber(typed);
  console.setWholeScreenWindow();
  console.clearScreen();
  console.moveCursor(kFirstListingRow, 1);
  console.setColours(Colour::Pink, Colour::Black);
  // With nothing to list the question still comes: the file may be in another folder.
  // The disk images of the folder are listed too, whatever their names: each can be loaded
  // from as a folder.
  showDirectoryListing(console, kListingPattern, kFirstListingRow, kLastListingRow,
                       ImagesListed::All);
  console.setColours(Colour::Cyan, Colour::Black);
  console.writeLine();
  console.showCentred("Enter File Name to load a file Listed above.");
  console.writeLine();
  console.showCentred("To load from another disk or Directory,");
  console.showCentred("enter the Path and File Name (Example: C:\\W5FILES\\MYFILE.A1V).");
  console.writeLine();
  console.setColours(Colour::Pink, Colour::Black);
  const std::string name = withVoiceExtension(upperCase(
      console.readText("                    Which file to Load? ", false, completeFileName)));
  const LoadOutcome outcome = loadFile(librarian, console, name, bank);
  switch (outcome.result) {
    case LoadResult::CannotOpen:
      reportFileNotFound(console, failureReason(name, outcome.error));
    case LoadResult::NotRecognised:
      return;
    case LoadResult::Loaded:
      break;
  }
  console.setColours(Colour::Cyan, Colour::Black);
  console.writeLine();
  console.writeLine("                         File Loaded to Bank " +
                    printedNumber(librarian.currentBank) + "!");
  console.writeLine();
  console.pressAnyKey();
}

void writeFileCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.writeLine(kSaveTitle);
  console.writeLine("                 Current Displayed Bank will be saved!");
  console.writeLine();
  console.setColours(Colour::White, Colour::Black);
  console.writeLine(std::string(59, ' ') + std::string(kVoiceExtension));
  // The name is typed on this row, ending right before the ".A1V" that stays there.
  const int nameRow = console.cursorRow() - 1;
  console.moveCursor(nameRow, 1);
  console.setColours(Colour::Cyan, Colour::Black);
  console.writeLine("            Enter File Name (8 characters Max) - ");
  console.writeLine("                 Or press <ENTER> to enter full Path");
  console.setColours(Colour::White, Colour::Black);
  console.moveCursor(nameRow, kShortNameColumn);
  const std::string answer = upperCase(console.readText("", true));
  const WriteChoice choice =
      answer.empty() ? askFullPath(console) : askShortName(librarian, console, answer);
  const int bank = librarian.currentBank;
  if (const std::error_code error =
          writeTypedFile(choice.path, voiceFileBytes(librarian, bank, choice.withElements))) {
    reportWriteFailed(console, failureReason(choice.path, error));
  }
  // The file is written whatever happens at the pause, Ctrl-C included.
  librarian.store.setFileName(bank, fileNameFromPath(choice.path));
  librarian.store.markSaved(bank);
  console.clearTextWindow();
  console.writeLine();
  console.writeLine();
  console.showCentred("All Done Writing - Press Any Key to continue");
  console.writeLine();
  console.pressAnyKey();
}

}  // namespace zem
