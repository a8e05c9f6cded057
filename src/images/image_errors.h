#pragma once

#include <system_error>

#include "images/image_faults.h"

namespace zem {

/// Why a file could not be written into a disk image; each has a one-line message for row 43.
enum class ImageWriteFault {
  ToolsMissing = 1,  ///< mtools is not on PATH
  ToolFailed,        ///< mcopy could not be started or refused the write
  ToolTimedOut,      ///< mcopy had not finished by its deadline
  ImageFull,         ///< no room for the file's clusters
  NotShortName,      ///< the name is no 8.3 name, the only kind the keyboard reads
  Damaged,           ///< the image fails the check before anything is written
  WrittenBadly,      ///< the image mtools left does not read back as it should
  ChangedMeanwhile,  ///< another program replaced or changed the image while it was written
};

/// The error of a write fault.
std::error_code makeImageError(ImageWriteFault fault);

/// A fault of reading inside an image as an error: the system's own for a name that is not
/// there (ENOENT), a file where a folder should be (ENOTDIR) and a folder where a file should be
/// (EISDIR); the others with the reader's one-line reason.
std::error_code makeImageError(ReadFault fault);

}  // namespace zem
