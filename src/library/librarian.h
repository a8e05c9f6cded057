#pragma once

#include <array>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "library/bank_store.h"
#include "library/edit_history.h"
#include "library/file_pieces.h"

namespace zem {

inline constexpr std::string_view kProgramName = "Zemi-Brava     ";
inline constexpr std::string_view kVersionLabel = "Version Y2.D";

/// Where the program stands on its way out.
enum class ExitState {
  Running,
  Asked,    ///< the user chose "E"
  Leaving,  ///< leaving is confirmed
};

/// Everything the librarian holds while it runs; start-up creates it and every command
/// receives it.
struct Librarian {
  explicit Librarian(BankStore bankStore) : store(std::move(bankStore)) {}

  BankStore store;
  int currentBank = 0;
  std::array<DrumKit, 2> drumKits{};
  KeptPieces kept;
  Settings settings;
  ExitState exitState = ExitState::Running;
  /// Every change of the banks, for Undo and Redo, and what the banks held when last loaded or
  /// written.
  EditHistory history;
  /// A line for row 43 at the next main screen (a setting that could not be saved, a journal
  /// that cannot be kept); shown once in place of the hint. Further lines, one after each line
  /// end, wait for the main screens after it.
  std::string statusNote;
  /// What Undo or Redo did, said in the text window once the main screen shows the banks as
  /// it left them; empty when nothing is waiting to be said.
  std::string stepReport;

  /// Adds a line for row 43 behind those still waiting.
  void addStatusNote(std::string_view line) {
    if (!statusNote.empty()) statusNote += '\n';
    statusNote += line;
  }
};

}  // namespace zem
