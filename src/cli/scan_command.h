#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "cli/tool_command.h"

namespace zem {

/// `zemtool scan [DIR...] [--verbose | --quiet]`: records every voice under the folders (the
/// current one when none is given) in the catalogue, with a progress bar on standard error when
/// that is a terminal and a one-line summary at the end; --verbose first names what could not
/// be read and what was passed over, --quiet leaves out the bar and the summary. Status 1 when
/// some files could not be read.
ToolCommand addScanCommand(CLI::App& program, const ToolContext& context);

/// The summary line: "8000 files, 20 images, 1024000 voices: 8020 new, 0 changed, 0 gone,
/// 0 unreadable".
std::string scanSummaryLine(const ScanSummary& summary);

}  // namespace zem
