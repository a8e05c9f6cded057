#include "commands/print_command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/failure.h"
#include "library/bank_list.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The spooler gets this long to take the page.
constexpr double kSpoolerSeconds = 30;
constexpr std::string_view kTooSlow = "lp did not finish in 30 s";
constexpr std::string_view kCancelled = "printing cancelled";

// Hands the page to the printer and waits until it has it: Ctrl-C stops the wait at once, and
// so does the end of the spooler's time; other keys typed meanwhile are kept for later. Why the
// page did not print, if it did not.
std::optional<std::string> sendToPrinter(Console& console, std::string_view page) {
  Clock& clock = console.clock();
  const double deadline = clock.monotonicSeconds() + kSpoolerSeconds;
  std::string_view stoppedBecause;
  const auto keepWaiting = [&] {
    if (console.interruptTyped()) {
      stoppedBecause = kCancelled;
    } else if (clock.monotonicSeconds() >= deadline) {
      stoppedBecause = kTooSlow;
    }
    return stoppedBecause.empty();
  };
  PrintResult result = console.printer().print(page, keepWaiting);
  if (result.status == PrintStatus::Printed) return std::nullopt;
  if (result.status == PrintStatus::Stopped) return std::string(stoppedBecause);
  return std::move(result.reason);
}

}  // namespace

std::string bankListPage(const Librarian& librarian, int bank) {
  const BankStore& store = librarian.store;
  // A bank never loaded has a name of zero bytes, which the printer shows as blanks.
  std::string fileName = store.fileName(bank);
  std::replace(fileName.begin(), fileName.end(), '\0', ' ');
  std::string page;
  const auto send = [&page](std::string_view line) {
    page += line;
    page += kLineEnd;
  };
  send("W5/W7 Voice File List                             Created by:" + std::string(kProgramName));
  send("File: " + fileName + "               Bank " + printedNumber(bank));
  send(" ");
  for (const std::string& row : bankListRows(store.voices(bank))) send(row);
  send("\f");
  return page;
}

void printBankCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.showCentred("Bank Print Option");
  console.writeLine();
  const int bank = librarian.currentBank;
  console.showCentred("Printing Displayed Bank!  Please Wait.");
  console.present();
  if (const std::optional<std::string> failure =
          sendToPrinter(console, bankListPage(librarian, bank))) {
    console.writeStatusLine(*failure);
    reportAborted(console);
  }
}

}  // namespace zem
