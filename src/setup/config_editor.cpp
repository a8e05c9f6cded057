#include "setup/config_editor.h"

#include "screen/console.h"

namespace zem {

void runConfigEditor(Console& console) { console.clearScreen(); }

}  // namespace zem
