#pragma once

namespace zem {

class Console;
struct Librarian;

/// "CN": gives a voice of the current bank a new name.
void changeNameCommand(Librarian& librarian, Console& console);
/// "CC": gives a voice of the current bank a new category from the list.
void changeCategoryCommand(Librarian& librarian, Console& console);
/// "K": turns a voice of the current bank into a blank voice that keeps its sound.
void killVoiceCommand(Librarian& librarian, Console& console);

}  // namespace zem
