#pragma once

#include "cli/tool_command.h"

namespace zem {

/// `zemtool list FILE [--csv|--json]`: the voices of a voice, song or all file, or of such a
/// file inside a disk image (IMAGE/inner/path), without a catalogue.
ToolCommand addListCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
