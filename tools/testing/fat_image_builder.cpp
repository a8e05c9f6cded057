/*
 * Builds a complete FAT floppy image in one byte vector. buildFloppy writes a boot sector, has
 * readBootSector parse it, and takes its later offsets from the parsed geometry, so image and
 * reader agree on the layout. It counts directory slots first, gives folders and then files their
 * cluster runs, gathers the directory entries per folder in memory, and copies those into the
 * image last. The entry and FAT helpers can also be called on their own, and store their numbers
 * through writeField.
 */
#include "testing/fat_image_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "images/long_names.h"

namespace zem::fixtures {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 3> kJump = {0xEB, 0x3C, 0x90};
constexpr std::string_view kOemName = "ZEMBRAVA";
constexpr std::size_t kOemOffset = 3;
constexpr std::size_t kSignatureOffset = 510;
constexpr std::array<std::uint8_t, 2> kSignature = {0x55, 0xAA};
constexpr std::uint8_t kArchive = 0x20;

std::uint32_t endMark(const FatGeometry& geometry) {
  return geometry.type == FatType::Fat12 ? 0xFFF : 0xFFFF;
}

Bytes blankFloppy(const FloppyLayout& layout) {
  using namespace fat::boot;
  // Zero bytes already mean free clusters and unused directory slots, so only the boot sector is
  // filled in here.
  Bytes image(std::size_t{layout.totalSectors} * layout.bytesPerSector, 0);
  std::copy(kJump.begin(), kJump.end(), image.begin());
  std::copy(kOemName.begin(), kOemName.end(), image.begin() + kOemOffset);
  writeField(image, kBytesPerSector, layout.bytesPerSector);
  writeField(image, kSectorsPerCluster, layout.sectorsPerCluster);
  writeField(image, kReservedSectors, layout.reservedSectors);
  writeField(image, kFatCount, layout.fatCount);
  writeField(image, kRootEntries, layout.rootEntries);
  // The 16-bit field holds at most 65,535 sectors; a larger total goes into the 32-bit one, and
  // the field not chosen stays 0.
  writeField(image, layout.totalSectors > 0xFFFF ? kTotalSectors32 : kTotalSectors16,
             layout.totalSectors);
  writeField(image, kMedia, layout.media);
  writeField(image, kSectorsPerFat, layout.sectorsPerFat);
  writeField(image, kSectorsPerTrack, layout.sectorsPerTrack);
  writeField(image, kHeads, layout.heads);
  std::copy(kSignature.begin(), kSignature.end(), image.begin() + kSignatureOffset);
  return image;
}

// Hands out runs of clusters from cluster 2 on, each chained and ended in every FAT.
class ClusterRuns {
 public:
  ClusterRuns(Bytes& image, const FatGeometry& geometry) : image_(image), geometry_(geometry) {}

  // Returns the first cluster of the run, or 0 for a count of 0, since an empty file owns no
  // cluster. With next_ at 5 and a count of 3 it links 5 to 6 and 6 to 7, ends the chain at 7,
  // returns 5 and leaves next_ at 8.
  std::uint32_t take(std::size_t count) {
    if (count == 0) return 0;
    // The last cluster needed is next_ + count - 1. Checking it before the first write means a
    // throw leaves the FAT unchanged.
    if (next_ + count - 1 > geometry_.lastCluster()) throw std::length_error("floppy full");
    const std::uint32_t first = next_;
    for (std::size_t i = 1; i < count; ++i, ++next_)
      setFatEntry(image_, geometry_, next_, next_ + 1);
    setFatEntry(image_, geometry_, next_++, endMark(geometry_));
    return first;
  }

  // Bytes written from the start of a run on.
  void fill(std::uint32_t first, std::span<const std::uint8_t> bytes) {
    // The data area begins with cluster 2, hence the subtraction. The bytes must fit the run,
    // which callers size with clustersFor.
    const std::size_t at =
        geometry_.dataOffset() + std::size_t{first - 2} * geometry_.clusterBytes();
    std::copy(bytes.begin(), bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Rounds up: with clusters of 1,024 bytes, 1,024 bytes take one cluster and 1,025 take two.
  std::size_t clustersFor(std::size_t bytes) const {
    return (bytes + geometry_.clusterBytes() - 1) / geometry_.clusterBytes();
  }

 private:
  Bytes& image_;
  const FatGeometry& geometry_;
  std::uint32_t next_ = 2;
};

std::size_t piecesFor(std::u16string_view name) {
  return (name.size() + fat::long_name::kUnitsPerPiece) / fat::long_name::kUnitsPerPiece;
}

Bytes entriesOf(const FloppyEntry& entry, std::uint32_t firstCluster) {
  // The short entry is built first because the long-name pieces carry its checksum, but it goes
  // after them on disk.
  const EntryBytes main =
      shortEntry(entry.shortName, entry.isFolder ? fat::entry::kFolder : kArchive, firstCluster,
                 static_cast<std::uint32_t>(entry.contents.size()));
  Bytes bytes;
  if (!entry.longName.empty()) {
    for (const EntryBytes& piece : longNameEntries(entry.longName, main)) {
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
  }
  bytes.insert(bytes.end(), main.begin(), main.end());
  return bytes;
}

}  // namespace

void writeField(std::span<std::uint8_t> bytes, fat::Field field, std::uint32_t value) {
  // The low byte goes first, and bits beyond the field's size are dropped: 0x1234 in a two-byte
  // field becomes 0x34, 0x12.
  for (std::size_t i = 0; i < field.size; ++i, value >>= 8) {
    bytes[field.offset + i] = static_cast<std::uint8_t>(value);
  }
}

EntryBytes shortEntry(std::string_view shortName, std::uint8_t attributes,
                      std::uint32_t firstCluster, std::uint32_t size) {
  using namespace fat::entry;
  EntryBytes entry{};
  // Both name fields are padded with spaces, so shorter parts need no further work. "README.TXT"
  // splits at index 6; a name without a dot, or of dots only, gets a split point at its end and so
  // an empty extension. Parts too long for their field are cut.
  std::fill_n(entry.begin(), kShortNameSize, ' ');
  // "." and ".." are names without an extension.
  const std::size_t dot = shortName.find_first_not_of('.') == std::string_view::npos
                              ? shortName.size()
                              : std::min(shortName.find('.'), shortName.size());
  const std::string_view name = shortName.substr(0, std::min(dot, kName.size));
  const std::string_view extension =
      dot < shortName.size() ? shortName.substr(dot + 1, kExtension.size) : std::string_view();
  std::copy(name.begin(), name.end(), entry.begin());
  std::copy(extension.begin(), extension.end(), entry.begin() + kExtension.offset);
  writeField(entry, kAttributes, attributes);
  writeField(entry, kFirstCluster, firstCluster);
  writeField(entry, kFileSize, size);
  return entry;
}

std::vector<EntryBytes> longNameEntries(std::u16string_view name, const EntryBytes& shortEntry) {
  using namespace fat::long_name;
  const std::size_t pieces = piecesFor(name);
  // The name, its 0 terminator when there is room, then 0xFFFF to the end of the last piece.
  std::u16string units(name);
  units.resize(pieces * kUnitsPerPiece, u'\xFFFF');
  if (name.size() < units.size()) units[name.size()] = 0;
  const std::uint8_t checksum = shortNameChecksum(shortEntry);
  std::vector<EntryBytes> entries;
  // Pieces are numbered from 1 but stored backwards, and the one stored first carries the
  // kLastPiece flag. Of two pieces, number 2 comes first and holds the units from kUnitsPerPiece
  // on; number 1 follows with the start of the name.
  for (std::size_t order = pieces; order >= 1; --order) {
    EntryBytes entry{};
    writeField(entry, kOrder,
               static_cast<std::uint32_t>(order | (order == pieces ? kLastPiece : 0)));
    writeField(entry, fat::entry::kAttributes, fat::entry::kLongNamePiece);
    writeField(entry, kChecksum, checksum);
    std::size_t unit = (order - 1) * kUnitsPerPiece;
    // A piece's units lie in separate runs of the entry. Run sizes count bytes, so each 16-bit
    // unit moves the position by 2, while unit runs on across the runs.
    for (const fat::Field run : kUnitRuns) {
      for (std::size_t at = run.offset; at < run.offset + run.size; at += 2) {
        writeField(entry, {at, 2}, units[unit++]);
      }
    }
    entries.push_back(entry);
  }
  return entries;
}

void setFatEntry(std::span<std::uint8_t> image, const FatGeometry& geometry, std::uint32_t cluster,
                 std::uint32_t value, std::uint32_t copy) {
  const std::size_t table = geometry.fatOffset(copy);
  if (geometry.type == FatType::Fat16) {
    writeField(image, {table + std::size_t{cluster} * 2, 2}, value);
    return;
  }
  // FAT12 packs two 12-bit entries into three bytes, so an entry shares a byte with its neighbour,
  // whose four bits must survive. Over a pair of 0x1234, the value 0xABC gives 0x1ABC for an even
  // cluster and 0xABC4 for an odd one.
  const std::size_t at = table + cluster + cluster / 2;
  const std::uint32_t pair = fat::readLe16(image, at);
  const std::uint32_t merged =
      cluster % 2 == 0 ? (pair & 0xF000) | (value & 0xFFF) : (pair & 0x000F) | (value << 4);
  writeField(image, {at, 2}, merged);
}

void setFatEntry(std::span<std::uint8_t> image, const FatGeometry& geometry, std::uint32_t cluster,
                 std::uint32_t value) {
  for (std::uint32_t copy = 0; copy < geometry.fatCount; ++copy) {
    setFatEntry(image, geometry, cluster, value, copy);
  }
}

std::vector<std::uint8_t> buildFloppy(const FloppyLayout& layout,
                                      std::span<const FloppyEntry> entries) {
  Bytes image = blankFloppy(layout);
  const auto parsed = readBootSector(image);
  if (!parsed) throw std::invalid_argument("the reader refuses this layout");
  const FatGeometry& geometry = *parsed;
  // Cluster 0 holds the media byte, cluster 1 an end mark.
  setFatEntry(image, geometry, 0, (endMark(geometry) & ~std::uint32_t{0xFF}) | layout.media);
  setFatEntry(image, geometry, 1, endMark(geometry));

  // Each folder's entries, the root's under "", sub-folders starting with "." and "..".
  std::map<std::string, Bytes> folders;
  std::map<std::string, std::size_t> slots;
  for (const FloppyEntry& entry : entries) {
    // Folders take their clusters before their entries exist, so the slots are counted ahead. A
    // folder of 20 files without long names needs 22 slots, or 704 bytes: two clusters of 512. The
    // maps are keyed by short name alone, so folder names must be unique across the whole floppy.
    slots[entry.folder] += 1 + (entry.longName.empty() ? 0 : piecesFor(entry.longName));
    if (entry.isFolder) slots[entry.shortName] += 2;
  }
  ClusterRuns runs(image, geometry);
  std::map<std::string, std::uint32_t> folderClusters;
  for (const FloppyEntry& entry : entries) {
    if (!entry.isFolder) continue;
    const std::uint32_t first =
        runs.take(runs.clustersFor(slots[entry.shortName] * fat::entry::kSize));
    folderClusters[entry.shortName] = first;
    Bytes& own = folders[entry.shortName];
    // A parent in the root is written as cluster 0. A parent that has not come earlier in the list
    // makes at() throw std::out_of_range.
    const std::uint32_t parent = entry.folder.empty() ? 0 : folderClusters.at(entry.folder);
    for (const EntryBytes& dot : {shortEntry(".", fat::entry::kFolder, first, 0),
                                  shortEntry("..", fat::entry::kFolder, parent, 0)}) {
      own.insert(own.end(), dot.begin(), dot.end());
    }
  }
  for (const FloppyEntry& entry : entries) {
    std::uint32_t first = 0;
    if (entry.isFolder) {
      first = folderClusters[entry.shortName];
    } else {
      first = runs.take(runs.clustersFor(entry.contents.size()));
      runs.fill(first, entry.contents);
    }
    const Bytes bytes = entriesOf(entry, first);
    Bytes& folder = folders[entry.folder];
    folder.insert(folder.end(), bytes.begin(), bytes.end());
  }
  for (const auto& [name, bytes] : folders) {
    if (!name.empty()) {
      // These bytes fit, because the run was sized from the same slot counts. The root has a fixed
      // area instead of clusters, so its size is checked below.
      runs.fill(folderClusters.at(name), bytes);
    } else if (bytes.size() > geometry.rootBytes()) {
      throw std::length_error("root folder full");
    } else {
      std::copy(bytes.begin(), bytes.end(),
                image.begin() + static_cast<std::ptrdiff_t>(geometry.rootOffset()));
    }
  }
  return image;
}

}  // namespace zem::fixtures
