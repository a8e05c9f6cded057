/*
 * Answers lookups, reads and walks straight from the image's bytes, with the root's entries
 * decoded once at construction. A path is resolved from root_ downwards, one folder per part, and
 * whatever lies below the root is reached through FatVolume::follow. Lookups and reads take fresh
 * ChainMarks for each chain, which catch a chain looping on itself. A walk shares one
 * ClusterOwners among its folders, so it also notices folders that run into each other.
 */
#include "images/fat_image.h"

#include <algorithm>
#include <span>

#include "images/image_paths.h"

namespace zem {

// The state of one walk: which folder holds each cluster read so far, and the path of the
// folder being read.
struct FatImage::Walk {
  ClusterOwners owners;
  // One buffer for all names; the visitor is handed a view of it that later entries overwrite.
  std::string path;
  ImageVisitor& visitor;
};

FatImage::FatImage(ImageBytes bytes, const FatGeometry& geometry)
    : bytes_(std::move(bytes)), geometry_(geometry) {
  FolderReader reader;
  // The root folder is a fixed area, not a chain, so a single add() covers it. The area must lie
  // inside the bytes, which parse() has readBootSector establish first.
  reader.add(std::span(bytes_).subspan(geometry_.rootOffset(), geometry_.rootBytes()));
  root_ = std::move(reader).take();
}

Expected<FatImage, ImageRefusal> FatImage::parse(ImageBytes bytes) {
  const auto geometry = readBootSector(bytes);
  if (!geometry) return geometry.error();
  return FatImage(std::move(bytes), *geometry);
}

std::uint64_t FatImage::freeBytes() const {
  std::uint64_t free = 0;
  volume().forEachEntry([&free](std::uint32_t, std::uint32_t value) { free += value == 0; });
  return free * geometry_.clusterBytes();
}

template <typename Claims>
Expected<ImageListing, ReadFault> FatImage::readFolder(std::uint32_t first, Claims& claims,
                                                       std::string_view exactName) const {
  FolderReader reader(exactName);
  const auto fault = volume().follow(first, claims, [&reader](std::uint32_t, auto bytes) {
    return reader.add(bytes) ? ChainStep::Continue : ChainStep::Stop;
  });
  if (fault) return fault->reason;
  return std::move(reader).take();
}

Expected<ImageListing, ReadFault> FatImage::list(const DirEntry& folder) const {
  return listUpTo(folder, {});
}

Expected<ImageListing, ReadFault> FatImage::listUpTo(const DirEntry& folder,
                                                     std::string_view exactName) const {
  if (!folder.isFolder()) return ReadFault::NotAFolder;
  ChainMarks marks(geometry_);
  return readFolder(folder.firstCluster, marks, exactName);
}

Expected<ImageListing, ReadFault> FatImage::list(std::string_view folderPath) const {
  if (pathParts(folderPath).empty()) return root();
  const auto folder = find(folderPath);
  if (!folder) return folder.error();
  return list(*folder);
}

Expected<DirEntry, ReadFault> FatImage::find(std::string_view path) const {
  const std::vector<std::string_view> parts = pathParts(path);
  if (parts.empty()) return ReadFault::NotFound;
  const ImageListing* folder = &root_;
  ImageListing below;
  for (std::size_t i = 0;; ++i) {
    const DirEntry* entry = pickEntry(*folder, parts[i]);
    if (entry == nullptr) return ReadFault::NotFound;
    if (i + 1 == parts.size()) return *entry;
    // Passing the next part lets reading stop at its exact match. For "SUB/LEAD.A1V", SUB is
    // picked from root_, then its folder is read only as far as an entry named LEAD.A1V; with no
    // exact match it is read to the end.
    auto next = listUpTo(*entry, parts[i + 1]);
    if (!next) return next.error();
    // entry may point into below, so the new listing is complete in next before below is replaced.
    below = *std::move(next);
    folder = &below;
  }
}

Expected<ImageBytes, ReadFault> FatImage::read(std::string_view path) const {
  const auto file = find(path);
  if (!file) return file.error();
  return read(*file);
}

Expected<ImageBytes, ReadFault> FatImage::read(const DirEntry& file) const {
  if (file.isFolder()) return ReadFault::NotAFile;
  if (file.size == 0) return ImageBytes();
  // A size beyond the whole data area cannot be met; refusing it here also keeps a damaged
  // size from reserving gigabytes.
  const std::size_t clusterBytes = geometry_.clusterBytes();
  // Rounds up to whole clusters: with 1024-byte clusters, 1025 bytes need (1025 + 1023) / 1024 =
  // 2.
  if ((std::size_t{file.size} + clusterBytes - 1) / clusterBytes > geometry_.clusterCount) {
    return ReadFault::ChainShort;
  }
  ImageBytes contents;
  contents.reserve(file.size);
  std::size_t missing = file.size;
  // Clusters that follow each other in the image are copied as one run.
  std::span<const std::uint8_t> run;
  const auto copyRun = [&] { contents.insert(contents.end(), run.begin(), run.end()); };
  ChainMarks marks(geometry_);
  const auto fault = volume().follow(file.firstCluster, marks, [&](std::uint32_t, auto bytes) {
    const std::size_t take = std::min(missing, bytes.size());
    // Clusters 5, 6, 9 make two runs: 6 extends the run of 5, and 9 has both copied before it
    // starts its own. The last run is still waiting when the chain ends, hence the copyRun() after
    // the loop.
    if (run.data() + run.size() == bytes.data()) {
      run = std::span(run.data(), run.size() + take);
    } else {
      copyRun();
      run = bytes.first(take);
    }
    missing -= take;
    return missing == 0 ? ChainStep::Stop : ChainStep::Continue;
  });
  if (fault) return fault->reason;
  if (missing > 0) return ReadFault::ChainShort;
  copyRun();
  return contents;
}

void FatImage::walk(ImageVisitor& visitor) const {
  Walk walk{ClusterOwners(geometry_), {}, visitor};
  walkFolder(walk, root(), 0);
}

void FatImage::walkFolder(Walk& walk, const ImageListing& entries, int depth) const {
  const std::size_t base = walk.path.size();
  const auto enter = [&](const DirEntry& entry) {
    // Drops the name that the previous entry left behind the folder's own path.
    walk.path.resize(base);
    if (base > 0) walk.path += '/';
    walk.path += entry.name();
  };
  for (const DirEntry& entry : entries) {
    if (entry.isFolder()) continue;
    enter(entry);
    walk.visitor.file(walk.path, entry);
  }
  const FatVolume fat = volume();
  for (const DirEntry& entry : entries) {
    if (!entry.isFolder()) continue;
    enter(entry);
    walk.visitor.folder(walk.path, entry);
    if (depth == kMaxFolderDepth) {
      walk.visitor.unreadable(walk.path, ReadFault::TooDeep);
      continue;
    }
    // The first cluster is held when an earlier folder's chain passed it, as with an entry
    // pointing back to its parent. isHeld() does not check its index, so isCluster() goes first; a
    // bad number falls through to readFolder, which reports BadStart.
    if (fat.isCluster(entry.firstCluster) && walk.owners.isHeld(entry.firstCluster)) {
      walk.visitor.unreadable(walk.path, ReadFault::FolderLoop);
      continue;
    }
    // Needed before each claim: owner 0 means unheld, and a new number tells a folder's own loop
    // from a cross-link.
    walk.owners.startChain();
    const auto contents = readFolder(entry.firstCluster, walk.owners);
    if (!contents) {
      walk.visitor.unreadable(walk.path, contents.error());
      continue;
    }
    walkFolder(walk, *contents, depth + 1);
  }
  walk.path.resize(base);
}

}  // namespace zem
