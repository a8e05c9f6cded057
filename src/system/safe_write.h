#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "system/file_layer.h"

namespace zem {

/// What a replacement does when a symbolic link stands where the file is to go.
enum class LinkRule {
  Follow,  ///< the file the link leads to is replaced, or made where its folder exists
  Refuse,  ///< nothing is written; the error is linkRefused()
};

/// The error of a replacement refused because a symbolic link stands in the target's place.
std::error_code linkRefused();

/// Puts the bytes in place of a file so that a failure at any step leaves the old file as it
/// was: a new file in the same folder is written, synced and read back first, then renamed over
/// the old one, whose owner, group and permission bits it keeps where the system allows. A
/// symbolic link is never replaced itself. The error of the step that failed; none on success.
std::error_code replaceFile(const std::filesystem::path& target,
                            std::span<const std::uint8_t> bytes, const FileLayer& files,
                            LinkRule links = LinkRule::Follow);

/// Puts the bytes in place of the file a typed path (code page 437 text) names: a file whose
/// name differs only in case is the one replaced, and keeps its name. The error; none on success.
std::error_code replaceTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                                 const FileLayer& files = FileLayer::system(),
                                 LinkRule links = LinkRule::Follow);

}  // namespace zem
