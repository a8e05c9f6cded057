#pragma once

#include "cli/tool_command.h"

namespace zem {

/// `zemtool img new|list|check|renumber|move|swap|pack`: the floppy emulator's numbered images.
ToolCommand addImgCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
