#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>

#include "system/file_bytes.h"
#include "system/file_layer.h"
#include "system/program_runner.h"

namespace zem {

/// The bytes of the file a typed path (code page 437) names, read whole if it is no longer than
/// the limit: a file of the file system, found without regard to case, or a file inside a disk
/// image (see findTypedPlace). A file inside an image that cannot be read (its chain broken,
/// its entry pointing off the disk) cannot be opened, like a missing one; a failure to read the
/// image file itself is a failed read.
FileBytes readTypedFile(std::string_view typedPath, std::size_t limit);

/// Puts the bytes in place of the file a typed path names, or makes it there: on the file
/// system as replaceTypedFile does; inside a disk image (see findTypedFolder for the folder
/// part) under the name's upper-case 8.3 form, as writeIntoImage does, with mtools run by the
/// runner. The error of the step that failed; none on success.
std::error_code writeTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes,
                               ProgramRunner& runner, const FileLayer& files = FileLayer::system());

/// writeTypedFile with mtools run as the program runs every outside program (SpawnRunner).
std::error_code writeTypedFile(std::string_view typedPath, std::span<const std::uint8_t> bytes);

}  // namespace zem
