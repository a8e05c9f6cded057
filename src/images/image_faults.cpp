/*
 * Maps each image refusal and read fault to a fixed phrase. The views point at string literals, so
 * they stay valid for the whole run and need no copy. The read phrases also become the messages of
 * read error codes, so rewording one changes those errors too.
 */
#include "images/image_faults.h"

namespace zem {

std::string_view describe(ImageRefusal refusal) {
  // There is no default label, so a compiler that warns of unhandled enumerators points out a new
  // one that has no phrase yet.
  switch (refusal) {
    case ImageRefusal::TooShort:
      return "too short for a boot sector";
    case ImageRefusal::SectorSize:
      return "boot sector gives an impossible sector size";
    case ImageRefusal::ClusterSize:
      return "boot sector gives an impossible cluster size";
    case ImageRefusal::NoReservedSectors:
      return "boot sector reserves no sectors";
    case ImageRefusal::FatCount:
      return "boot sector gives neither one nor two FATs";
    case ImageRefusal::NoRootEntries:
      return "boot sector gives no root folder";
    case ImageRefusal::Media:
      return "boot sector gives an unknown media byte";
    case ImageRefusal::TotalSectors:
      return "boot sector leaves no room for files";
    case ImageRefusal::TooManyClusters:
      return "FAT32 or larger, not a floppy";
    case ImageRefusal::FatSize:
      return "FAT too small for its disk";
    case ImageRefusal::Truncated:
      return "image ends before its first file";
  }
  // Reached only by a value that is no enumerator, such as a cast integer; running off the end
  // without a return would be undefined.
  return "not a FAT image";
}

std::string_view describe(ReadFault fault) {
  switch (fault) {
    case ReadFault::NotFound:
      return "not found";
    case ReadFault::NotAFolder:
      return "not a folder";
    case ReadFault::NotAFile:
      return "a folder, not a file";
    case ReadFault::BadStart:
      return "entry points outside the disk";
    case ReadFault::ChainLoops:
      return "cluster chain loops";
    case ReadFault::CrossLinked:
      return "cluster chain runs into another";
    case ReadFault::ChainOffDisk:
      return "cluster chain runs off the disk";
    case ReadFault::ChainFree:
      return "cluster chain reaches a free cluster";
    case ReadFault::ChainBad:
      return "cluster chain reaches a bad cluster";
    case ReadFault::ChainReserved:
      return "cluster chain holds a reserved value";
    case ReadFault::ChainShort:
      return "cluster chain ends before the file";
    case ReadFault::OutsideImage:
      return "lies beyond the end of the image";
    case ReadFault::FolderLoop:
      return "folder leads back to a folder already read";
    case ReadFault::TooDeep:
      return "folders nested too deep";
  }
  // The read category's message(0) asks for fault -1, which matches no case and ends here.
  return "cannot be read";
}

}  // namespace zem
