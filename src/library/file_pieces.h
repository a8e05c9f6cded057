#pragma once

#include <array>

#include "library/voice_file_format.h"
#include "library/voice_record.h"

namespace zem {

/// Pieces of the most recent voice file loaded, written into every file written.
struct KeptPieces {
  VoiceFileHeader header{};
  ElementsHead elementsHead{};
  InternalElements elements{};
  bool elementsLoaded = false;  ///< once any file with internal elements has been loaded

  bool operator==(const KeptPieces&) const = default;
};

/// What a load changes besides the banks: the drum kits and the kept pieces.
struct FilePieces {
  std::array<DrumKit, 2> drumKits{};
  KeptPieces kept;

  bool operator==(const FilePieces&) const = default;
};

}  // namespace zem
