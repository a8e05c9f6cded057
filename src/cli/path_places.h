#pragma once

#include <string>
#include <string_view>

namespace zem {

/// Where a path given on the command line leads.
struct PathPlace {
  std::string file;     ///< the file's path bytes, or those of the disk image holding it
  std::string inImage;  ///< the path inside that image; "" for a file of the file system
};

/// True when an entry of the file system has the path (a symbolic link counts, whether or not
/// it leads anywhere).
bool pathExists(std::string_view path);

/// The place of a command-line path, its bytes taken as they are (no lookup without regard to
/// case, no re-encoding): the path itself when an entry of the file system has it (a disk image
/// named alone is the image file), otherwise the first part of it that is a disk image holds
/// the rest: "disks/A.IMG/SUB/LEAD.A1V" is SUB/LEAD.A1V inside disks/A.IMG. Otherwise the path
/// itself, which names nothing yet.
PathPlace placeOfPath(std::string_view path);

}  // namespace zem
