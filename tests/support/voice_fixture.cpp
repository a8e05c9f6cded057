/*
 * Fills a store with voices that can be told apart and reads all its banks back as one list, bank
 * by bank.
 */
#include "support/voice_fixture.h"

#include <cstdio>

namespace zem::test {

void fillDistinctVoices(BankStore& store) {
  for (int bank = 0; bank <= store.topBank(); ++bank) {
    for (int number = 1; number <= kVoicesPerBank; ++number) {
      VoiceRecord& record = store.voice(bank, number);
      for (std::size_t i = 0; i < record.size(); ++i) {
        // The sum wraps at 256, so patterns can repeat: bank 7 voice 1 and bank 0 voice 32 both
        // start at 224. The name keeps those two apart.
        record[i] = static_cast<std::uint8_t>(bank * 31 + number * 7 + static_cast<int>(i));
      }
      char name[16];
      std::snprintf(name, sizeof name, "B%02dV%03d", bank, number);
      // Name and category come after the pattern, which would otherwise overwrite them.
      setVoiceName(record, name);
      setVoiceCategory(record, number % kCategoryCount);
    }
  }
}

std::vector<VoiceRecord> allVoices(const BankStore& store) {
  std::vector<VoiceRecord> voices;
  for (int bank = 0; bank <= store.topBank(); ++bank) {
    for (int number = 1; number <= kVoicesPerBank; ++number) {
      voices.push_back(store.voice(bank, number));
    }
  }
  return voices;
}

}  // namespace zem::test
