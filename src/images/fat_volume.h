#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "images/boot_sector.h"
#include "images/fat_layout.h"
#include "images/image_faults.h"

namespace zem {

/// What a FAT entry says comes after its cluster.
enum class Link { Next, End, Free, Bad, Reserved, OffDisk };

/// Where and why a chain could not be followed to its end.
struct ChainFault {
  ReadFault reason;
  /// The cluster met twice, or whose FAT entry is wrong, or the bad first cluster.
  std::uint32_t cluster;
};

/// What a chain's visitor wants after a cluster.
enum class ChainStep { Continue, Stop };

/// The FATs and clusters of an image's bytes: a view, valid while the bytes are.
class FatVolume {
 public:
  FatVolume(std::span<const std::uint8_t> bytes, const FatGeometry& geometry)
      : bytes_(bytes), geometry_(geometry) {}

  /// True for the numbers of the disk's clusters, 2 to lastCluster.
  bool isCluster(std::uint32_t number) const {
    return number >= fat::cluster::kFirst && number <= geometry_.lastCluster();
  }
  /// The FAT entry of a cluster 0 to lastCluster in FAT copy 0 or 1.
  std::uint32_t entry(std::uint32_t cluster, std::uint32_t copy = 0) const {
    const std::size_t table = geometry_.fatOffset(copy);
    if (geometry_.type == FatType::Fat16)
      return fat::readLe16(bytes_, table + std::size_t{cluster} * 2);
    // Two FAT12 entries share three bytes: the even one the low 12 bits, the odd one the high.
    const std::uint32_t pair = fat::readLe16(bytes_, table + cluster + cluster / 2);
    return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
  }
  /// Calls use(cluster, value) with the FAT copy 0 entry of every cluster, 2 to lastCluster,
  /// in order: the way to scan the whole table, several times quicker than entry().
  template <typename Use>
  void forEachEntry(Use&& use) const;
  /// What an entry's value means on this disk.
  Link linkOf(std::uint32_t value) const;
  /// The bytes of a cluster of the disk; nothing when they lie beyond the image's end.
  std::optional<std::span<const std::uint8_t>> cluster(std::uint32_t number) const {
    const std::size_t size = geometry_.clusterBytes();
    const std::size_t start = dataOffset_ + std::size_t{number - fat::cluster::kFirst} * size;
    if (start + size > bytes_.size()) return std::nullopt;
    return bytes_.subspan(start, size);
  }

  /// Follows the chain from `first` through FAT copy 0, claiming each cluster (see
  /// cluster_claims.h) and handing its bytes to visit(cluster, bytes), until the chain ends
  /// or visit returns ChainStep::Stop. Ends on every disk: a cluster is never visited twice.
  template <typename Claims, typename Visit>
  std::optional<ChainFault> follow(std::uint32_t first, Claims& claims, Visit&& visit) const;

 private:
  static std::optional<ChainFault> faultOf(Link link, std::uint32_t cluster);

  std::span<const std::uint8_t> bytes_;
  FatGeometry geometry_;
  std::size_t dataOffset_ = geometry_.dataOffset();
};

template <typename Use>
void FatVolume::forEachEntry(Use&& use) const {
  const std::uint8_t* at = bytes_.data() + geometry_.fatOffset(0);
  const std::uint32_t last = geometry_.lastCluster();
  if (geometry_.type == FatType::Fat16) {
    at += std::size_t{2} * fat::cluster::kFirst;
    for (std::uint32_t c = fat::cluster::kFirst; c <= last; ++c, at += 2) {
      use(c, at[0] | std::uint32_t{at[1]} << 8);
    }
    return;
  }
  // Three bytes hold the entries of an even cluster and the odd one after it.
  at += 3 * fat::cluster::kFirst / 2;
  for (std::uint32_t c = fat::cluster::kFirst; c <= last; c += 2, at += 3) {
    use(c, at[0] | (std::uint32_t{at[1]} & 0x0F) << 8);
    if (c < last) use(c + 1, at[1] >> 4 | std::uint32_t{at[2]} << 4);
  }
}

template <typename Claims, typename Visit>
std::optional<ChainFault> FatVolume::follow(std::uint32_t first, Claims& claims,
                                            Visit&& visit) const {
  if (!isCluster(first)) return ChainFault{ReadFault::BadStart, first};
  for (std::uint32_t at = first;;) {
    if (const std::optional<ReadFault> met = claims.claim(at)) return ChainFault{*met, at};
    const auto data = cluster(at);
    if (!data) return ChainFault{ReadFault::OutsideImage, at};
    if (visit(at, *data) == ChainStep::Stop) return std::nullopt;
    const std::uint32_t next = entry(at);
    const Link link = linkOf(next);
    if (link != Link::Next) return faultOf(link, at);
    at = next;
  }
}

}  // namespace zem
