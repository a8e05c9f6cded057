#include "commands/sort_command.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {
namespace {

struct SortType {
  std::string_view answer;
  std::size_t keyOffset;  ///< the key is these record bytes, compared as unsigned bytes
  std::size_t keyLength;
  std::string_view waitMessage;
  std::string_view doneMessage;
};

constexpr std::array kSortTypes = {
    SortType{"A", 0, kNameLength, "                         Please Wait While Sorting",
             "Bank Sorted By Name!"},
    SortType{"C", kCategoryByte, 1, "                         Please Wait While Sorting...",
             "Bank Sorted by Category!"},
};

// A stable sort gives each record its place behind every earlier record with the same key,
// which is the order the insertion into the Temp Bank has always produced. Unlike that
// insertion it needs no end marker, so no key is too large to sort.
void sortRecords(std::vector<VoiceRecord>& records, const SortType& type) {
  const auto keyBegin = [&type](const VoiceRecord& record) {
    return record.begin() + static_cast<std::ptrdiff_t>(type.keyOffset);
  };
  const auto keyEnd = [&](const VoiceRecord& record) {
    return keyBegin(record) + static_cast<std::ptrdiff_t>(type.keyLength);
  };
  std::stable_sort(records.begin(), records.end(), [&](const VoiceRecord& a, const VoiceRecord& b) {
    return std::lexicographical_compare(keyBegin(a), keyEnd(a), keyBegin(b), keyEnd(b));
  });
}

}  // namespace

void sortBankCommand(Librarian& librarian, Console& console) {
  console.clearTextWindow();
  console.writeLine("                            Bank Sort Option");
  console.writeLine();
  const std::string answer =
      upperCase(console.readText("                       Sort Type (A=Alph C=Catagory)? ", false));
  const auto type = std::find_if(kSortTypes.begin(), kSortTypes.end(),
                                 [&answer](const SortType& t) { return t.answer == answer; });
  if (type == kSortTypes.end()) return;

  BankStore& store = librarian.store;
  const int bank = librarian.currentBank;
  console.clearTextWindow();
  console.writeLine();
  store.markChanged(bank);
  console.setColours(Colour::Cyan, Colour::Black, Blink::On);
  console.writeLine(type->waitMessage);
  console.writeLine();
  console.setColours(Colour::Cyan, Colour::Black);
  console.present();

  std::vector<VoiceRecord> records;
  records.reserve(kVoicesPerBank);
  for (int n = 1; n <= kVoicesPerBank; ++n) records.push_back(store.voice(bank, n));
  sortRecords(records, *type);
  // The Temp Bank keeps the sorted copy, as it always has after a sort.
  for (int n = 1; n <= kVoicesPerBank; ++n) {
    const VoiceRecord& record = records[static_cast<std::size_t>(n - 1)];
    copyVoice(record, store.voice(store.scratchBank(), n));
    copyVoice(record, store.voice(bank, n));
  }

  console.beep();
  console.clearTextWindow();
  console.writeLine();
  console.showCentred(type->doneMessage);
  console.pressAnyKey();
}

}  // namespace zem
