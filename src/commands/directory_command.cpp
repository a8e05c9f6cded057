#include "commands/directory_command.h"

#include <string>
#include <string_view>

#include "commands/file_listing.h"
#include "console/console.h"
#include "console/failure.h"
#include "storage/folder_names.h"
#include "system/file_errors.h"

namespace zem {
namespace {

constexpr std::string_view kDefaultPattern = "*.a1?";
// The names stop two rows above the pause on row 24, so that it never covers one.
constexpr int kFirstNameRow = 2;
constexpr int kLastNameRow = 22;
constexpr int kPauseRow = 24;

}  // namespace

void directoryCommand(Librarian&, Console& console) {
  console.clearTextWindow();
  console.writeLine("                          View Current Directory");
  console.writeLine();
  std::string pattern = console.readText("          Enter search string or path (Example: *.a1*)? ",
                                         true, completeFileName);
  if (pattern.empty()) pattern = kDefaultPattern;
  console.setWholeScreenWindow();
  console.clearScreen();
  console.writeLine(directoryHeading(pattern));
  if (const std::error_code error =
          showDirectoryListing(console, pattern, kFirstNameRow, kLastNameRow)) {
    reportFileNotFound(console, failureReason(pattern, error));
  }
  // A long pattern is cut at the row's end rather than wrapping over the first names.
  console.moveCursor(1, 1);
  console.writeLine((pattern + std::string(15, ' ')).substr(0, Screen::kColumns));
  console.moveCursor(kPauseRow, 1);
  console.pressAnyKey();
}

}  // namespace zem
