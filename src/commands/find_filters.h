#pragma once

#include <optional>
#include <string_view>

#include "catalogue/catalogue_types.h"

namespace zem {

/// What Find's typed text asks for: the words "tag:TAG" (a tag the sound must have), "fav:"
/// (a favourite) and "cat:XX" (a category, by its two letters) are filters, in any case; the
/// other words are the part of the name, between single blanks. Without filter words the text
/// is the part of the name as typed. The text is code page 437; the query's is UTF-8.
/// Nothing when a filter word is wrong (no tag word, no category).
std::optional<FindQuery> typedFindQuery(std::string_view typed);

}  // namespace zem
