#pragma once

#include <optional>
#include <string>

#include "catalogue/catalogue_types.h"
#include "cli/mark_options.h"
#include "cli/tool_command.h"

namespace zem {

/// `zemtool find TEXT [--category XX] [--in PATH] [--csv|--json]`: the catalogue's voices whose
/// name holds the text without regard to case, in file, set and voice order; status 1 when
/// there are none.
/// The filters of find, which fill takes too: TEXT, --category, --in, --tag, --fav, --rating.
struct FindFilters {
  std::string text;
  std::string category;
  std::string in;
  MarkFilterOptions marks;
};
/// Adds the options of the filters (TEXT is the command's own).
void addFindFilters(CLI::App& command, FindFilters& filters);
/// The query of the filters; nothing, after a line on the error stream, when one is wrong.
std::optional<FindQuery> findQuery(const ToolContext& context, const FindFilters& filters);

ToolCommand addFindCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
