#include "images/image_check.h"

#include <algorithm>

namespace zem {
namespace {

// Claims every chain the walk meets for one owner per chain, so that a cluster met again
// tells a cross-link, and keeps the first fault.
class ChainChecker : public ImageVisitor {
 public:
  explicit ChainChecker(const FatImage& image)
      : image_(image), fat_(image.volume()), owners_(image.geometry()) {}

  void file(std::string_view path, const DirEntry& entry) override {
    if (fault_) return;
    if (entry.size == 0 && entry.firstCluster == 0) return;
    const std::size_t clusterBytes = image_.geometry().clusterBytes();
    const std::size_t needed = (std::size_t{entry.size} + clusterBytes - 1) / clusterBytes;
    const std::optional<std::size_t> length = claim(path, entry.firstCluster);
    if (length && *length != needed) {
      fault_ = CheckFault{CheckProblem::SizeMismatch, std::string(path), entry.firstCluster};
    }
  }

  void folder(std::string_view path, const DirEntry& entry) override {
    if (!fault_) claim(path, entry.firstCluster);
  }

  void unreadable(std::string_view path, ReadFault reason) override {
    if (!fault_) fault_ = CheckFault{CheckProblem::Unreadable, std::string(path), 0, reason};
  }

  /// Clusters allocated (neither free nor marked bad) that no chain claimed.
  void findLostClusters() {
    if (fault_) return;
    fat_.forEachEntry([this](std::uint32_t c, std::uint32_t value) {
      if (!fault_ && value != 0 && !owners_.isHeld(c) && fat_.linkOf(value) != Link::Bad) {
        fault_ = CheckFault{CheckProblem::LostCluster, {}, c};
      }
    });
  }

  const std::optional<CheckFault>& fault() const { return fault_; }

 private:
  // The length of the chain, or nothing once it has set the fault.
  std::optional<std::size_t> claim(std::string_view path, std::uint32_t first) {
    std::size_t length = 0;
    owners_.startChain();
    const auto broken = fat_.follow(first, owners_, [&length](std::uint32_t, auto) {
      ++length;
      return ChainStep::Continue;
    });
    if (!broken) return length;
    fault_ = broken->reason == ReadFault::CrossLinked
                 ? CheckFault{CheckProblem::CrossLinked, std::string(path), broken->cluster}
                 : CheckFault{CheckProblem::Unreadable, std::string(path), broken->cluster,
                              broken->reason};
    return std::nullopt;
  }

  const FatImage& image_;
  FatVolume fat_;
  ClusterOwners owners_;
  std::optional<CheckFault> fault_;
};

// The first cluster whose entry differs between the copies. Bytes past the last entry do not
// count; comparing the tables whole first keeps the usual case quick.
std::optional<std::uint32_t> firstDisagreement(const FatImage& image) {
  const FatGeometry& geometry = image.geometry();
  const auto table = [&](std::uint32_t copy) {
    return image.bytes().subspan(geometry.fatOffset(copy), geometry.fatBytes());
  };
  const FatVolume fat = image.volume();
  for (std::uint32_t copy = 1; copy < geometry.fatCount; ++copy) {
    if (std::ranges::equal(table(copy), table(0))) continue;
    for (std::uint32_t c = 0; c <= geometry.lastCluster(); ++c) {
      if (fat.entry(c, copy) != fat.entry(c)) return c;
    }
  }
  return std::nullopt;
}

// Every FAT begins with the media byte in its first entry; a table that does not (one zeroed,
// say) is no FAT at all, however its other entries read.
bool everyFatHoldsTheMediaByte(const FatImage& image) {
  const FatVolume fat = image.volume();
  for (std::uint32_t copy = 0; copy < image.geometry().fatCount; ++copy) {
    if ((fat.entry(0, copy) & 0xFF) != image.geometry().media) return false;
  }
  return true;
}

std::string_view problemText(CheckProblem problem) {
  switch (problem) {
    case CheckProblem::Truncated:
      return "image shorter than its disk";
    case CheckProblem::NoMediaByte:
      return "FAT without the media byte";
    case CheckProblem::FatCopiesDiffer:
      return "FAT copies disagree";
    case CheckProblem::Unreadable:
      return "unreadable";
    case CheckProblem::CrossLinked:
      return "cross-linked";
    case CheckProblem::SizeMismatch:
      return "size does not match its clusters";
    case CheckProblem::LostCluster:
      return "lost cluster";
  }
  return "damaged";
}

}  // namespace

std::optional<CheckFault> checkImage(const FatImage& image) {
  if (image.truncated()) return CheckFault{CheckProblem::Truncated, {}, 0};
  if (!everyFatHoldsTheMediaByte(image)) return CheckFault{CheckProblem::NoMediaByte, {}, 0};
  if (const auto cluster = firstDisagreement(image)) {
    return CheckFault{CheckProblem::FatCopiesDiffer, {}, *cluster};
  }
  ChainChecker checker(image);
  image.walk(checker);
  checker.findLostClusters();
  return checker.fault();
}

std::string describe(const CheckFault& fault) {
  std::string text;
  if (!fault.path.empty()) text = fault.path + ": ";
  text += problemText(fault.problem);
  if (fault.problem == CheckProblem::Unreadable) {
    text += ", ";
    text += describe(fault.reason);
  }
  if (fault.cluster != 0) text += " at cluster " + std::to_string(fault.cluster);
  return text;
}

}  // namespace zem
