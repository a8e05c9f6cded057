#pragma once

#include "cli/tool_command.h"

namespace zem {

/// `zemtool build OUT PICK... [--from LISTFILE] [--kits FILE] [--force]`: a new voice file of
/// up to 128 picked voices, written as Write File writes a bank.
ToolCommand addBuildCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
