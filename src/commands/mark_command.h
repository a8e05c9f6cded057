#pragma once

#include <optional>
#include <string_view>

#include "catalogue/catalogue_marks.h"

namespace zem {

class Console;
struct Librarian;

/// What an answer to "Favourite (Y/N), Tag, Rating or Note?" changes: "Y" or "N" the favourite
/// mark; "T" or "TAG" and tag words, each given, or taken away with a '-' before it ("T pad
/// -warm"); "R" or "RATING" and 0 to 5; "NOTE" and the note, the rest of the answer, or the
/// note removed by "NOTE" alone. The first word in any case; the answer is code page 437.
/// Nothing for any other answer.
std::optional<MarkChange> markChangeOf(std::string_view answer);

/// "MK": marks the sound of a voice of the bank on show in the catalogue; the bank itself
/// is not changed.
void markCommand(Librarian& librarian, Console& console);

}  // namespace zem
