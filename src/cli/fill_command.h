#pragma once

#include "cli/tool_command.h"

namespace zem {

/// `zemtool fill OUT [TEXT] [find's filters] [--distinct D] [--order name|category|rating|id]
/// [--limit N] [--dry-run]`: a voice file of up to N catalogue voices that match, one voice per
/// sound, written as build writes its picks.
ToolCommand addFillCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
