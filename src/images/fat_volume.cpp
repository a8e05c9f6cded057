/*
 * Sorts FAT entry values into links, and turns those that break a chain into the faults follow()
 * returns.
 */
#include "images/fat_volume.h"

namespace zem {

Link FatVolume::linkOf(std::uint32_t value) const {
  // Cluster numbers come first: on a full FAT12 disk they reach into the reserved range.
  if (isCluster(value)) return Link::Next;
  if (value == 0) return Link::Free;
  const fat::cluster::Marks marks =
      geometry_.type == FatType::Fat12 ? fat::cluster::kFat12Marks : fat::cluster::kFat16Marks;
  // The end and bad marks also lie above `reserved`, so they are tested before it. On a FAT12 disk
  // of 500 clusters, 0xFF8 is End, 0xFF7 Bad, 0xFF3 Reserved and 0x900 OffDisk.
  if (value >= marks.end) return Link::End;
  if (value == marks.bad) return Link::Bad;
  if (value == 1 || value >= marks.reserved) return Link::Reserved;
  return Link::OffDisk;
}

std::optional<ChainFault> FatVolume::faultOf(Link link, std::uint32_t cluster) {
  switch (link) {
    case Link::Next:
    case Link::End:
      return std::nullopt;
    case Link::Free:
      return ChainFault{ReadFault::ChainFree, cluster};
    case Link::Bad:
      return ChainFault{ReadFault::ChainBad, cluster};
    case Link::Reserved:
      return ChainFault{ReadFault::ChainReserved, cluster};
    case Link::OffDisk:
      return ChainFault{ReadFault::ChainOffDisk, cluster};
  }
  return std::nullopt;
}

}  // namespace zem
