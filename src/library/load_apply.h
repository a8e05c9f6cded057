#pragma once

#include <string_view>

#include "library/voice_file_format.h"

namespace zem {

struct Librarian;

/// A voice set's voices and kits go into a bank, which takes the file's name and then matches
/// the file.
void applyVoiceSet(Librarian& librarian, int bank, const VoiceSetContents& set,
                   std::string_view path);

/// A voice file goes into a bank, which becomes the bank on show; its header and elements head
/// are kept for later writes, and its internal elements when it carries them.
void applyVoiceFile(Librarian& librarian, int bank, const VoiceFileContents& file,
                    std::string_view path);

}  // namespace zem
