#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "cli/tool_command.h"
#include "cli/voice_rows.h"

namespace zem {

/// A catalogue voice as zemtool writes it out, with its id.
VoiceRow catalogueRow(const CatalogueVoice& voice);

/// The catalogue that --db or the data folder names; nothing, after a line on the error
/// stream, when it cannot be opened.
std::optional<Catalogue> openToolCatalogue(const ToolContext& context, Catalogue::Access access);

/// A find's query narrowed to a category (a two-letter code, in any case) and to the files
/// at a path or under it, as --category and --in give them ("" for none); nothing, after a
/// line on the error stream, when the code names no category or the path cannot be made
/// absolute.
std::optional<FindQuery> narrowedQuery(const ToolContext& context, std::string text,
                                       const std::string& category, const std::string& in);

/// A line on the error stream when a near-copy search could not compare some sounds, because
/// each of their files changed or went since the scan.
void noteUnread(const ToolContext& context, std::uint64_t soundsUnread);

/// Adds --category XX and --in PATH to a subcommand.
void addNarrowingOptions(CLI::App& command, std::string& category, std::string& in);

}  // namespace zem
