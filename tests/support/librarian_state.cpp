/*
 * Takes a comparable copy of the librarian's data and, for the other half of such a test, fills a
 * librarian with recognisable values. A test calls makeEveryPieceDistinct(), takes stateOf()
 * before and after a command and compares the two.
 */
#include "support/librarian_state.h"

#include "support/voice_fixture.h"
#include "testing/fixture_builders.h"

namespace zem::test {

LibrarianState stateOf(const Librarian& librarian) {
  const BankStore& store = librarian.store;
  const Settings& settings = librarian.settings;
  // The values follow the member order of LibrarianState; the three empty ones are scratch,
  // fileNames and savedFlags, filled below.
  LibrarianState state{allVoices(store),
                       {},
                       {},
                       {},
                       librarian.drumKits,
                       librarian.kept.header,
                       librarian.kept.elementsHead,
                       librarian.kept.elements,
                       librarian.kept.elementsLoaded,
                       librarian.currentBank,
                       {settings.nameColour, settings.numberColour, settings.borderColour}};
  // The scratch bank is read on its own, as allVoices() stops at the top bank. Voices count from
  // 1, banks from 0.
  for (int v = 1; v <= kVoicesPerBank; ++v)
    state.scratch.push_back(store.voice(store.scratchBank(), v));
  for (int b = 0; b <= store.topBank(); ++b) {
    state.fileNames.push_back(store.fileName(b));
    // The character at index b belongs to bank b.
    state.savedFlags += store.savedFlag(b) ? 'Y' : 'N';
  }
  return state;
}

void makeEveryPieceDistinct(Librarian& librarian) {
  fillDistinctVoices(librarian.store);
  for (int b = 0; b <= librarian.store.topBank(); ++b) {
    librarian.store.setFileName(b, "OLD" + std::to_string(b));
  }
  librarian.store.markChanged(2);
  librarian.store.markChanged(17);
  // Each piece gets its own pattern number, so that two pieces swapped by mistake show up too.
  fixtures::fillPattern(librarian.drumKits[0], 101);
  fixtures::fillPattern(librarian.drumKits[1], 102);
  fixtures::fillPattern(librarian.kept.header, 103);
  fixtures::fillPattern(librarian.kept.elementsHead, 104);
  fixtures::fillPattern(librarian.kept.elements, 105);
  librarian.currentBank = 4;
}

}  // namespace zem::test
