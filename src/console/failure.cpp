#include "console/failure.h"

#include "console/console.h"

namespace zem {

void showAborted(Console& console) {
  console.showCentred("Operation aborted!");
  console.pressAnyKey();
}

void reportAborted(Console& console) {
  showAborted(console);
  throw CommandAbandoned{};
}

void reportFileNotFound(Console& console) {
  console.writeLine();
  console.showCentred("File Not Found!");
  console.waitForKey();
  throw CommandAbandoned{};
}

void reportWriteFailed(Console& console) {
  console.clearTextWindow();
  console.writeLine();
  console.showCentred("Error writing Destination File - Disk Full or Invalid path/file.");
  console.writeLine();
  console.pressAnyKey();
  throw CommandAbandoned{};
}

}  // namespace zem
