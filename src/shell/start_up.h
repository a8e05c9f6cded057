#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/settings.h"
#include "library/bank_store.h"
#include "system/file_layer.h"

namespace zem {

class Console;
class SessionJournal;
struct Librarian;

/// Fills the settings from the configuration file. When it is missing, unreadable or short,
/// says so on a cleared screen, writes a default file, waits for a key and reads that. When no
/// file can be written, the settings are what it would have held and the line for row 43 that
/// says so is returned; nothing otherwise. Throws std::runtime_error when the file written
/// cannot be read back.
std::optional<std::string> readSettings(Settings& settings, Console& console,
                                        const FileLayer& files = FileLayer::system());

/// Whether start-up shows the welcome and title screens (zembrava --no-intro skips them).
enum class Intro { Shown, Skipped };

/// Start-up: the store, the temporary files that runs ended by force left behind swept away,
/// the settings, the default voice file in bank 0, the blank banks, the session journal (with
/// the question about one left behind), the title screens unless skipped and the switch to 43
/// rows.
std::unique_ptr<Librarian> startUp(Console& console, SessionJournal& journal,
                                   const BankStore::Allocate& allocate = {},
                                   Intro intro = Intro::Shown);

}  // namespace zem
