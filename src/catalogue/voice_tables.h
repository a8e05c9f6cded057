#pragma once

#include <string_view>

// What the catalogue's voice queries share: the voices with their sources and files (as v, s
// and f), and the condition that keeps every voice, which a query's own conditions follow.
namespace zem {

inline constexpr std::string_view kVoiceTables =
    " FROM voices v JOIN sources s ON s.id = v.source_id JOIN files f ON f.id = s.file_id ";
inline constexpr std::string_view kEveryVoice = "WHERE 1";
// What tells where a voice lives, in the order of the places.
inline constexpr std::string_view kPlaceColumns = "f.path, s.in_image, v.set_number, v.position";

}  // namespace zem
