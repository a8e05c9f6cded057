#pragma once

#include "cli/tool_command.h"

namespace zem {

/// `zemtool find TEXT [--category XX] [--in PATH] [--csv|--json]`: the catalogue's voices whose
/// name holds the text without regard to case, in file, set and voice order; status 1 when
/// there are none.
ToolCommand addFindCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
