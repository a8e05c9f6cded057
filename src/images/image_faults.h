#pragma once

#include <string_view>

namespace zem {

/// Why bytes are not a FAT floppy image we read: the boot sector's first rule they break.
enum class ImageRefusal {
  TooShort,           ///< shorter than a boot sector
  SectorSize,         ///< bytes per sector not 512, 1024, 2048 or 4096
  ClusterSize,        ///< sectors per cluster not a power of two, or clusters above 64 KiB
  NoReservedSectors,  ///< the boot sector itself is not reserved
  FatCount,           ///< neither one nor two FATs
  NoRootEntries,      ///< no room for a root folder
  Media,              ///< media byte neither 0xF0 nor 0xF8 to 0xFF
  TotalSectors,       ///< no sectors left for files once the FATs and root are counted
  TooManyClusters,    ///< FAT32 or larger: not a floppy
  FatSize,            ///< the FAT is too small to describe every cluster (or FAT32's 0)
  Truncated,          ///< the bytes end before the first cluster
};

/// Why a file or folder inside an image cannot be read.
enum class ReadFault {
  NotFound,       ///< no entry of that name
  NotAFolder,     ///< a part of the path names a file
  NotAFile,       ///< the path names a folder
  BadStart,       ///< the entry points to cluster 0 or 1 or beyond the last cluster
  ChainLoops,     ///< the cluster chain comes back to a cluster it has passed
  CrossLinked,    ///< the chain runs into a cluster that another chain holds
  ChainOffDisk,   ///< a FAT entry points beyond the last cluster
  ChainFree,      ///< the chain reaches a cluster the FAT marks free
  ChainBad,       ///< the chain reaches a cluster the FAT marks bad
  ChainReserved,  ///< the chain holds a value the FAT reserves
  ChainShort,     ///< the chain ends before the file's size does
  OutsideImage,   ///< a cluster lies beyond the end of a truncated image
  FolderLoop,     ///< a folder entry leads back to a folder already read
  TooDeep,        ///< folders nested deeper than any disk of the keyboard's holds
};

/// A one-line reason for the screen, lower case, without a full stop.
std::string_view describe(ImageRefusal refusal);
/// A one-line reason for the screen, lower case, without a full stop.
std::string_view describe(ReadFault fault);

}  // namespace zem
