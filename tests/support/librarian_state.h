#pragma once

#include <array>
#include <string>
#include <vector>

#include "library/librarian.h"

namespace zem::test {

/// Everything a command may change: every bank with its name and flag, the scratch bank, the
/// drum kits, the kept pieces, the bank on show and the colours.
struct LibrarianState {
  std::vector<VoiceRecord> voices;
  std::vector<VoiceRecord> scratch;
  std::vector<std::string> fileNames;
  std::string savedFlags;
  std::array<DrumKit, 2> drumKits;
  VoiceFileHeader header;
  ElementsHead elementsHead;
  InternalElements elements;
  bool elementsLoaded;
  int currentBank;
  std::array<double, 3> colours;
  bool operator==(const LibrarianState&) const = default;
};

/// The state as it stands.
LibrarianState stateOf(const Librarian& librarian);

/// Gives every bank, name, flag and kept piece a value of its own that no file or command
/// brings, so that any change shows: distinct voices, names "OLD<bank>", banks 2 and 17
/// changed, patterned kits and pieces, bank 4 on show.
void makeEveryPieceDistinct(Librarian& librarian);

}  // namespace zem::test
