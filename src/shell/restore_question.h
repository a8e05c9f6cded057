#pragma once

#include <filesystem>
#include <string_view>

namespace zem {

class Console;

/// On a cleared screen, what a session that did not end normally left and when, then
/// "Restore it? (Y/N)"; true for the answer Y (Esc counts as any other answer).
bool askToRestore(Console& console, int unsavedBanks, std::string_view lastChange);

/// On a cleared screen, one line: the journal was not restored, why, and where it is kept;
/// then the pause.
void reportJournalNotRestored(Console& console, std::string_view why,
                              const std::filesystem::path& keptAt);

}  // namespace zem
