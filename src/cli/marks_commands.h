#pragma once

#include "cli/tool_command.h"

namespace zem {

/// `zemtool tag PICK... --add TAG... | --remove TAG...`: tags for the picked voices' sounds.
ToolCommand addTagCommand(CLI::App& program, const ToolContext& context);
/// `zemtool fav PICK... [--off]`: the favourite mark.
ToolCommand addFavCommand(CLI::App& program, const ToolContext& context);
/// `zemtool rate N PICK...`: a rating of 0 to 5.
ToolCommand addRateCommand(CLI::App& program, const ToolContext& context);
/// `zemtool note PICK TEXT`: a note of one line; an empty TEXT removes it.
ToolCommand addNoteCommand(CLI::App& program, const ToolContext& context);
/// `zemtool tags`: each tag with its counts of sounds and voices.
ToolCommand addTagsCommand(CLI::App& program, const ToolContext& context);
/// `zemtool marks [--orphans | --forget-orphans | --export FILE | --import FILE]`: lists the
/// marked sounds, forgets those no voice has, or writes and merges an export.
ToolCommand addMarksCommand(CLI::App& program, const ToolContext& context);

}  // namespace zem
