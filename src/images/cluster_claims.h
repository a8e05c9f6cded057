#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "images/boot_sector.h"
#include "images/image_faults.h"

// What stops a chain from going round for ever: every cluster a chain passes is claimed,
// and a cluster met a second time ends it.
namespace zem {

/// The clusters one chain has passed; meeting one again means the chain loops.
class ChainMarks {
 public:
  explicit ChainMarks(const FatGeometry& geometry) : marks_(geometry.lastCluster() + 1, false) {}
  /// Marks the cluster; ChainLoops when it was marked before.
  std::optional<ReadFault> claim(std::uint32_t cluster) {
    if (marks_[cluster]) return ReadFault::ChainLoops;
    marks_[cluster] = true;
    return std::nullopt;
  }

 private:
  std::vector<bool> marks_;
};

/// Which of many chains holds each cluster: a chain that meets a cluster already held has
/// looped (its own) or runs into another chain.
class ClusterOwners {
 public:
  explicit ClusterOwners(const FatGeometry& geometry) : owners_(geometry.lastCluster() + 1, 0) {}
  /// The clusters claimed from now on belong to a new chain.
  void startChain() { ++chain_; }
  /// Claims the cluster for the current chain; ChainLoops or CrossLinked when a chain holds
  /// it already.
  std::optional<ReadFault> claim(std::uint32_t cluster) {
    const std::uint32_t holder = owners_[cluster];
    if (holder != 0) return holder == chain_ ? ReadFault::ChainLoops : ReadFault::CrossLinked;
    owners_[cluster] = chain_;
    return std::nullopt;
  }
  bool isHeld(std::uint32_t cluster) const { return owners_[cluster] != 0; }

 private:
  std::vector<std::uint32_t> owners_;
  std::uint32_t chain_ = 0;
};

}  // namespace zem
