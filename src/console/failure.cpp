/*
 * Ends a failed command: the message goes into the text window, then any reason to row 43, then
 * comes a key wait, and the three report functions finally throw CommandAbandoned, so nothing
 * placed after a call to them runs.
 */
#include "console/failure.h"

#include "console/console.h"

namespace zem {
namespace {

// Written last, just before the wait, so that no scrolling of a whole-screen window moves it.
void showReason(Console& console, std::string_view reason) {
  // An empty reason writes nothing, so row 43 keeps whatever it showed before.
  if (!reason.empty()) console.writeStatusLine(reason);
}

}  // namespace

void showAborted(Console& console, std::string_view reason) {
  console.showCentred("Operation aborted!");
  showReason(console, reason);
  console.pressAnyKey();
}

void reportAborted(Console& console, std::string_view reason) {
  showAborted(console, reason);
  throw CommandAbandoned{};
}

void reportFileNotFound(Console& console, std::string_view reason) {
  console.writeLine();
  console.showCentred("File Not Found!");
  showReason(console, reason);
  console.waitForKey();
  throw CommandAbandoned{};
}

void reportWriteFailed(Console& console, std::string_view reason) {
  console.clearTextWindow();
  console.writeLine();
  console.showCentred("Error writing Destination File - Disk Full or Invalid path/file.");
  console.writeLine();
  showReason(console, reason);
  console.pressAnyKey();
  throw CommandAbandoned{};
}

}  // namespace zem
