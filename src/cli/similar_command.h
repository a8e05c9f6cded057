#pragma once

#include "cli/tool_command.h"

namespace zem {

/// "zemtool similar PICK": the catalogue's voices whose sound differs from the picked voice's
/// in at most --max-diff bytes, nearest first.
ToolCommand addSimilarCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
