#include "library/bank_store.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "text/text_forms.h"

namespace zem {
namespace {

constexpr int kMostBanks = 20;

}  // namespace

BankStore BankStore::createStore(const Allocate& allocate) {
  const Allocate tryCreate = allocate ? allocate : [](std::size_t banks) {
    return std::vector<std::array<VoiceRecord, kVoicesPerBank>>(banks);
  };
  // Find the largest size that fits, then settle one bank below it, so that memory is left
  // over for everything else the program does.
  int topBank = kMostBanks;
  while (true) {
    if (topBank < 0) throw std::bad_alloc();
    try {
      tryCreate(static_cast<std::size_t>(topBank) + 2);
      break;
    } catch (const std::bad_alloc&) {
      --topBank;
    }
  }
  --topBank;
  if (topBank < 0) throw std::bad_alloc();
  BankStore store;
  store.voices_ = tryCreate(static_cast<std::size_t>(topBank) + 2);
  for (auto& bank : store.voices_) {
    for (auto& record : bank) record.fill(0);
  }
  store.banks_.resize(static_cast<std::size_t>(topBank) + 1);
  return store;
}

VoiceRecord& BankStore::voice(int bank, int number) {
  return voices_.at(static_cast<std::size_t>(bank)).at(static_cast<std::size_t>(number - 1));
}

const VoiceRecord& BankStore::voice(int bank, int number) const {
  return voices_.at(static_cast<std::size_t>(bank)).at(static_cast<std::size_t>(number - 1));
}

void BankStore::setFileName(int bank, std::string_view text) {
  banks_.at(static_cast<std::size_t>(bank)).fileName = fixedWidth(text, 12);
}

bool BankStore::anyBankUnsaved() const {
  return std::any_of(banks_.begin(), banks_.end(),
                     [](const Bank& bank) { return !bank.savedFlag; });
}

void BankStore::fillBlankBanks() {
  if (topBank() < 1) return;
  VoiceRecord blank = voice(0, 1);
  blankVoice(blank);
  for (int b = 1; b <= topBank(); ++b) {
    // A bank that already holds a file's voices keeps them: a default file that is an all
    // file fills several banks before this runs.
    if (fileName(b) != std::string(12, '\0')) continue;
    for (int v = 1; v <= kVoicesPerBank; ++v) copyVoice(blank, voice(b, v));
  }
}

}  // namespace zem
