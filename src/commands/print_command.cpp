#include "commands/print_command.h"

#include <algorithm>

#include "console/console.h"
#include "console/failure.h"
#include "library/librarian.h"
#include "system/printer.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kRowsPerColumn = 32;
constexpr int kColumns = kVoicesPerBank / kRowsPerColumn;

std::string voiceCell(const BankStore& store, int bank, int number) {
  const VoiceRecord& record = store.voice(bank, number);
  return numberText(number) + " " + voiceName(record) + " " + categoryCode(voiceCategory(record));
}

std::string voiceRow(const BankStore& store, int bank, int row) {
  // The extra blank lines the one-digit voices up with the two-digit ones below them.
  std::string line = row < 10 ? " " : "";
  for (int column = 0; column < kColumns; ++column) {
    if (column > 0) line += "  ";
    line += voiceCell(store, bank, row + column * kRowsPerColumn);
  }
  return line;
}

bool sendToPrinter(const std::string& page) {
  Printer printer;
  return printer.isOpen() && printer.write(page) && printer.close();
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
  for (int row = 1; row <= kRowsPerColumn; ++row) send(voiceRow(store, bank, row));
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
  if (!sendToPrinter(bankListPage(librarian, bank))) reportAborted(console);
}

}  // namespace zem
