#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "images/boot_sector.h"
#include "images/cluster_claims.h"
#include "images/directory_entries.h"
#include "images/fat_volume.h"
#include "images/image_faults.h"
#include "text/expected.h"

namespace zem {

/// The bytes of a file read from an image.
using ImageBytes = std::vector<std::uint8_t>;
/// The largest image file read or written whole: a floppy holds at most 2.88 MB, and this
/// leaves room for FAT16 images of memory cards and small hard disks.
inline constexpr std::size_t kLargestImageSize = std::size_t{64} * 1024 * 1024;
/// A folder's entries in directory order.
using ImageListing = std::vector<DirEntry>;

/// What a walk through an image meets.
class ImageVisitor {
 public:
  virtual ~ImageVisitor() = default;
  /// A file; the path holds the names from the root down, joined by '/'.
  virtual void file(std::string_view path, const DirEntry& entry) = 0;
  /// A folder, before its entries are read.
  virtual void folder(std::string_view path, const DirEntry& entry) = 0;
  /// A folder whose entries cannot be read; the walk goes on without them.
  virtual void unreadable(std::string_view path, ReadFault fault) = 0;
};

/// A FAT12 or FAT16 floppy image in memory, read in place: listing, reading and walking
/// never touch a file. Paths inside the image are names joined by '/' ("SUB/LEAD.A1V"),
/// each matched to the long or short name of an entry without regard to case (letters a to
/// z), an exact match before the others, then the first in directory order.
class FatImage {
 public:
  /// The image these bytes are, or the rule its boot sector breaks.
  static Expected<FatImage, ImageRefusal> parse(ImageBytes bytes);

  const FatGeometry& geometry() const { return geometry_; }
  /// The FATs and clusters, valid while the image lives.
  FatVolume volume() const { return {bytes_, geometry_}; }
  /// The image's bytes, valid while it lives.
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  /// True when the bytes end before the disk the boot sector describes: the clusters beyond
  /// the end read as OutsideImage, the rest as usual.
  bool truncated() const { return bytes_.size() < geometry_.diskBytes(); }
  /// The free clusters times the cluster size, as "N bytes free" counts them.
  std::uint64_t freeBytes() const;

  /// The root folder's entries, read once when the image is parsed.
  const ImageListing& root() const { return root_; }
  /// The entries of the folder at the path; the root for an empty path.
  Expected<ImageListing, ReadFault> list(std::string_view folderPath) const;
  /// The entries of a folder that a listing gave.
  Expected<ImageListing, ReadFault> list(const DirEntry& folder) const;
  /// The entry at the path.
  Expected<DirEntry, ReadFault> find(std::string_view path) const;
  /// The contents of the file at the path.
  Expected<ImageBytes, ReadFault> read(std::string_view path) const;
  /// The contents of a file that a listing or walk gave: its chain, cut to its size.
  Expected<ImageBytes, ReadFault> read(const DirEntry& file) const;
  /// Every file and folder, each folder's files in directory order before its sub-folders
  /// (as `mdir -/` lists them). Each folder is read once: one reached again, or deeper than
  /// kMaxFolderDepth, is reported unreadable.
  void walk(ImageVisitor& visitor) const;

  /// The bytes back, so that a scan can read image after image into one buffer; the image
  /// is spent and must not be used again.
  ImageBytes takeBytes() && { return std::move(bytes_); }

  /// Nesting deeper than this is no disk of the keyboard's; a walk goes no further.
  static constexpr int kMaxFolderDepth = 64;

 private:
  FatImage(ImageBytes bytes, const FatGeometry& geometry);

  struct Walk;
  // A folder's entries; a lookup of an exact name may stop reading once it is met.
  template <typename Claims>
  Expected<ImageListing, ReadFault> readFolder(std::uint32_t first, Claims& claims,
                                               std::string_view exactName = {}) const;
  Expected<ImageListing, ReadFault> listUpTo(const DirEntry& folder,
                                             std::string_view exactName) const;
  void walkFolder(Walk& walk, const ImageListing& entries, int depth) const;

  ImageBytes bytes_;
  FatGeometry geometry_;
  ImageListing root_;
};

}  // namespace zem
