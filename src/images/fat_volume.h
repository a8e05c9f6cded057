#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "images/boot_sector.h"
#include "images/image_faults.h"

namespace zem {

/// What a FAT entry says comes after its cluster.
enum class Link { Next, End, Free, Bad, Reserved, OffDisk };

/// Which chain holds each cluster, 0 for none: a chain that meets a cluster already held
/// has looped (its own) or runs into another chain.
class ClusterOwners {
 public:
  explicit ClusterOwners(const FatGeometry& geometry) : owners_(geometry.lastCluster() + 1, 0) {}
  std::uint32_t ownerOf(std::uint32_t cluster) const { return owners_[cluster]; }
  void claim(std::uint32_t cluster, std::uint32_t owner) { owners_[cluster] = owner; }

 private:
  std::vector<std::uint32_t> owners_;
};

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
    return number >= 2 && number <= geometry_.lastCluster();
  }
  /// The FAT entry of a cluster 0 to lastCluster in FAT copy 0 or 1.
  std::uint32_t entry(std::uint32_t cluster, std::uint32_t copy = 0) const;
  /// What an entry's value means on this disk.
  Link linkOf(std::uint32_t value) const;
  /// The bytes of a cluster of the disk; nothing when they lie beyond the image's end.
  std::optional<std::span<const std::uint8_t>> cluster(std::uint32_t number) const;

  /// Follows the chain from `first` through FAT copy 0, claiming each cluster for `owner`
  /// and handing its bytes to visit(cluster, bytes), until the chain ends or visit returns
  /// ChainStep::Stop. Ends on every disk: a cluster is never visited twice.
  template <typename Visit>
  std::optional<ChainFault> follow(std::uint32_t first, ClusterOwners& owners, std::uint32_t owner,
                                   Visit&& visit) const;

 private:
  std::optional<ChainFault> faultOf(Link link, std::uint32_t cluster) const;

  std::span<const std::uint8_t> bytes_;
  FatGeometry geometry_;
};

template <typename Visit>
std::optional<ChainFault> FatVolume::follow(std::uint32_t first, ClusterOwners& owners,
                                            std::uint32_t owner, Visit&& visit) const {
  if (!isCluster(first)) return ChainFault{ReadFault::BadStart, first};
  std::uint32_t at = first;
  for (;;) {
    if (const std::uint32_t holder = owners.ownerOf(at); holder != 0) {
      return ChainFault{holder == owner ? ReadFault::ChainLoops : ReadFault::CrossLinked, at};
    }
    owners.claim(at, owner);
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
