/*
 * Puts a voice set or a whole voice file into a bank. applyVoiceFile builds on applyVoiceSet, then
 * takes over the kept pieces and makes the bank current.
 */
#include "library/load_apply.h"

#include "library/librarian.h"
#include "text/text_forms.h"

namespace zem {

void applyVoiceSet(Librarian& librarian, int bank, const VoiceSetContents& set,
                   std::string_view path) {
  librarian.store.setVoices(bank, set.voices);
  librarian.drumKits = set.drumKits;
  librarian.store.setFileName(bank, fileNameFromPath(path));
  // Replacing voices and name leaves the saved flag as it was, so it is set here.
  librarian.store.markSaved(bank);
}

void applyVoiceFile(Librarian& librarian, int bank, const VoiceFileContents& file,
                    std::string_view path) {
  applyVoiceSet(librarian, bank, file.set, path);
  librarian.kept.header = file.header;
  librarian.kept.elementsHead = file.elementsHead;
  // Elements once loaded stay for later writes, also when files without them follow.
  if (file.elements) {
    librarian.kept.elements = *file.elements;
    librarian.kept.elementsLoaded = true;
  }
  librarian.currentBank = bank;
}

}  // namespace zem
