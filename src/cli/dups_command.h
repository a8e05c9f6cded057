#pragma once

#include "cli/tool_command.h"

namespace zem {

/// `zemtool dups [--sound] [--csv|--json]`: the groups of voices in the catalogue that are
/// equal byte for byte, or with --sound equal but for name and category, each voice where it
/// lives; status 1 when there are none. Nothing is marked or removed.
ToolCommand addDupsCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
