#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/voice_record.h"

namespace zem {

/// The 128 voices of a bank, voice 1 first.
using BankVoices = std::array<VoiceRecord, kVoicesPerBank>;

/// What a user bank records besides its voices: the file they came from and whether they
/// still match it.
struct Bank {
  std::string fileName = std::string(12, '\0');
  bool savedFlag = true;  ///< the voices match the file
};

/// Banks 0 to topBank and, behind them, the voices of the scratch bank used by Sort.
class BankStore {
 public:
  /// Creates the voice table for a number of banks; throws std::bad_alloc when it does not fit.
  using Allocate = std::function<std::vector<BankVoices>(std::size_t)>;

  /// Sizes topBank to the memory available (19 when it suffices) and creates every bank
  /// with zero bytes and the saved flag "Y". Throws std::bad_alloc when not even bank 0 fits.
  static BankStore createStore(const Allocate& allocate = {});

  int topBank() const { return static_cast<int>(banks_.size()) - 1; }
  int scratchBank() const { return topBank() + 1; }

  /// Voice 1 to 128 of a bank 0 to scratchBank.
  VoiceRecord& voice(int bank, int number);
  const VoiceRecord& voice(int bank, int number) const;

  /// All voices of a bank 0 to scratchBank, to be read or replaced whole.
  const BankVoices& voices(int bank) const { return voices_.at(static_cast<std::size_t>(bank)); }
  void setVoices(int bank, const BankVoices& voices) {
    voices_.at(static_cast<std::size_t>(bank)) = voices;
  }

  const std::string& fileName(int bank) const { return banks_.at(bank).fileName; }
  /// The first 12 characters of the text, padded on the right with blanks.
  void setFileName(int bank, std::string_view text);
  /// True when the bank's voices match the file they were loaded from or last written to.
  bool savedFlag(int bank) const { return banks_.at(bank).savedFlag; }
  void markSaved(int bank) { banks_.at(bank).savedFlag = true; }
  void markChanged(int bank) { banks_.at(bank).savedFlag = false; }
  void setSavedFlag(int bank, bool saved) { banks_.at(bank).savedFlag = saved; }
  bool anyBankUnsaved() const;

  /// Banks 1 to topBank that hold no file's voices become copies of the blank voice made
  /// from bank 0's first voice.
  void fillBlankBanks();

  BankStore(BankStore&&) = default;
  BankStore& operator=(BankStore&&) = default;

 private:
  BankStore() = default;
  std::vector<BankVoices> voices_;
  std::vector<Bank> banks_;
};

}  // namespace zem
