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

/// The place of a command-line path: the path itself when an entry of the file system has it
/// (a disk image named alone is the image file); otherwise, when the first part of it that is
/// a disk image holds the rest, that image and the rest ("disks/A.IMG/SUB/LEAD.A1V" is
/// SUB/LEAD.A1V inside disks/A.IMG), both taken as they are. Failing that, the path is looked
/// up as the librarian looks up a typed name, each part without regard to case
/// ("disks/a.img/sub/lead.a1v"). Otherwise the path itself, which names nothing yet.
PathPlace placeOfPath(std::string_view path);

}  // namespace zem
