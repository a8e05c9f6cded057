#pragma once

namespace zem {

class Console;

/// The configuration editor's whole dialogue; writes ZEMBRAVA.ACF.
void runConfigEditor(Console& console);

}  // namespace zem
