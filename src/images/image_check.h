#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "images/fat_image.h"

namespace zem {

/// The kinds of fault a check of a whole image finds.
enum class CheckProblem {
  Truncated,        ///< the bytes end before the disk does
  NoMediaByte,      ///< a FAT's first entry does not hold the boot sector's media byte
  FatCopiesDiffer,  ///< the two FATs disagree about a cluster
  Unreadable,       ///< a file's or folder's chain is broken (see the reason)
  CrossLinked,      ///< a cluster lies in two chains
  SizeMismatch,     ///< a file's chain is longer or shorter than its size needs
  LostCluster,      ///< a cluster is allocated but no file or folder holds it
};

/// The first fault a check finds.
struct CheckFault {
  CheckProblem problem;
  /// The file or folder at fault; empty for faults of the whole disk.
  std::string path;
  /// The cluster where it shows; 0 when none does.
  std::uint32_t cluster = 0;
  /// Why the chain is unreadable (CheckProblem::Unreadable only).
  ReadFault reason = ReadFault::ChainShort;

  bool operator==(const CheckFault&) const = default;
};

/// Checks an image as the writer does before and after mtools changed it: the whole disk is
/// there, each FAT begins with the media byte, the FAT copies agree, every chain starts on the
/// disk, ends with an end mark and fits its file's size, no cluster lies in two chains and none is
/// allocated to no one. Nothing when all holds, else the first fault in walk order (disk, then
/// files and folders, then lost clusters).
std::optional<CheckFault> checkImage(const FatImage& image);

/// A one-line account of the fault for the screen.
std::string describe(const CheckFault& fault);

}  // namespace zem
