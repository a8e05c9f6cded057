#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "library/bank_store.h"

namespace zem {

inline constexpr std::string_view kProgramName = "Zemi-Brava     ";
inline constexpr std::string_view kVersionLabel = "Version Y2.D";

/// Pieces of the most recent voice file loaded, written into every file written.
struct KeptPieces {
  std::array<std::uint8_t, 128> header{};
  std::array<std::uint8_t, 352> elementsHead{};
  std::array<std::uint8_t, 16736> elements{};
  bool elementsLoaded = false;  ///< once any file with internal elements has been loaded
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
  int exitState = 0;  ///< 0 running, 1 exit asked for, 2 leaving
};

}  // namespace zem
