#include "images/fat_volume.h"

#include "images/fat_layout.h"

namespace zem {

std::uint32_t FatVolume::entry(std::uint32_t cluster, std::uint32_t copy) const {
  const std::size_t table = geometry_.fatOffset(copy);
  if (geometry_.type == FatType::Fat16) {
    return fat::readField(bytes_, {table + std::size_t{cluster} * 2, 2});
  }
  // Two FAT12 entries share three bytes: the even one the low 12 bits, the odd one the high.
  const std::uint32_t pair = fat::readField(bytes_, {table + cluster + cluster / 2, 2});
  return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

Link FatVolume::linkOf(std::uint32_t value) const {
  // Cluster numbers come first: on a full FAT12 disk they reach into the reserved range.
  if (isCluster(value)) return Link::Next;
  if (value == 0) return Link::Free;
  const fat::cluster::Marks marks =
      geometry_.type == FatType::Fat12 ? fat::cluster::kFat12Marks : fat::cluster::kFat16Marks;
  if (value >= marks.end) return Link::End;
  if (value == marks.bad) return Link::Bad;
  if (value == 1 || value >= marks.reserved) return Link::Reserved;
  return Link::OffDisk;
}

std::optional<std::span<const std::uint8_t>> FatVolume::cluster(std::uint32_t number) const {
  const std::size_t size = geometry_.clusterBytes();
  const std::size_t start = geometry_.dataOffset() + std::size_t{number - 2} * size;
  if (start + size > bytes_.size()) return std::nullopt;
  return bytes_.subspan(start, size);
}

std::optional<ChainFault> FatVolume::faultOf(Link link, std::uint32_t cluster) const {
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
