#pragma once

#include <optional>

#include "catalogue/catalogue.h"
#include "cli/tool_command.h"
#include "cli/voice_rows.h"

namespace zem {

/// A catalogue voice as zemtool writes it out, with its id.
VoiceRow catalogueRow(const CatalogueVoice& voice);

/// The catalogue that --db or the data folder names; nothing, after a line on the error
/// stream, when it cannot be opened.
std::optional<Catalogue> openToolCatalogue(const ToolContext& context, Catalogue::Access access);

}  // namespace zem
