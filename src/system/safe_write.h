#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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

/// What tells one state of a file from another: the file it is (device and inode), its size
/// and its modification and change times. A file put in its place, or written to, since has
/// another.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileVersion& other) const;
};

/// The version of the file a path names, links followed; nothing when it cannot be looked at
/// (errno says why).
std::optional<FileVersion> versionOf(const std::filesystem::path& path);

/// The error of a replacement refused because the file to be replaced was no longer the
/// version the new bytes were made from.
std::error_code changedMeanwhile();

/// Puts the bytes in place of a file so that a failure at any step leaves the old file as it
/// was: a new file in the same folder is written, synced and read back first, then renamed over
/// the old one, whose owner, group and permission bits it keeps where the system allows. A
/// symbolic link is never replaced itself. Given the version the bytes were made from, the file
/// must still be that version just before the rename, or nothing is replaced and the error is
/// changedMeanwhile(). The error of the step that failed; none on success.
std::error_code replaceFile(const std::filesystem::path& target,
                            std::span<const std::uint8_t> bytes, const FileLayer& files,
                            LinkRule links = LinkRule::Follow,
                            const std::optional<FileVersion>& madeFrom = std::nullopt);

/// Takes the pieces of a file's bytes, in order.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;
/// Makes a file's bytes, handing each piece to the sink as it is made; false when it could not
/// (after saying why), and then no file is replaced.
using ByteMaker = std::function<bool(const ByteSink&)>;

/// As replaceFile, the bytes made piece by piece, so that the whole file never stands in
/// memory: the file read back must give as many bytes as were made, of the same hash. Gives
/// operation_canceled when `make` could not make them.
std::error_code replaceFileMade(const std::filesystem::path& target, const ByteMaker& make,
                                const FileLayer& files);

/// Puts the bytes in place of the file a typed path (code page 437 text) names: a file whose
/// name differs only in case is the one replaced, and keeps its name. The error; none on success.
std::error_code replaceTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                                 const FileLayer& files = FileLayer::system(),
                                 LinkRule links = LinkRule::Follow);

}  // namespace zem
