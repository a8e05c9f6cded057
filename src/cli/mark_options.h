#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli/tool_command.h"
#include "cli/voice_rows.h"

namespace zem {

/// --tag, --fav and --rating as typed.
struct MarkFilterOptions {
  std::vector<std::string> tags;
  bool favourite = false;
  std::optional<int> rating;
};

/// Adds --tag TAG (repeatable), --fav and --rating N to a subcommand.
void addMarkFilterOptions(CLI::App& command, MarkFilterOptions& options);

/// The tag words of typed tags; nothing, after a line on the error stream, when one is no tag.
std::optional<std::vector<std::string>> typedTags(const ToolContext& context,
                                                  std::span<const std::string> typed,
                                                  std::string_view option);

/// The filter the options ask for; nothing, after a line on the error stream, when a tag is no
/// tag word.
std::optional<MarkFilter> markFilter(const ToolContext& context, const MarkFilterOptions& options);

/// Gives each row the marks of its voice's sound, so that they are shown in their columns; rows
/// and voices in step. False, after a line on the error stream, when the catalogue fails.
bool addMarks(const ToolContext& context, const Catalogue& catalogue,
              std::span<const CatalogueVoice> voices, std::span<VoiceRow> rows);

}  // namespace zem
