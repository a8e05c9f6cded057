#pragma once

#include <array>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "library/bank_store.h"
#include "library/voice_file_format.h"

namespace zem {

inline constexpr std::string_view kProgramName = "Zemi-Brava     ";
inline constexpr std::string_view kVersionLabel = "Version Y2.D";

/// Pieces of the most recent voice file loaded, written into every file written.
struct KeptPieces {
  VoiceFileHeader header{};
  ElementsHead elementsHead{};
  InternalElements elements{};
  bool elementsLoaded = false;  ///< once any file with internal elements has been loaded
};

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
  /// A line for row 43 at the next main screen (a setting that could not be saved, a journal
  /// that cannot be kept); shown once in place of the hint.
  std::string statusNote;
};

}  // namespace zem
