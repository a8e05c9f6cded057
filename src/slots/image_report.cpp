/*
 * Examines a floppy image and gathers what it finds in an ImageReport. A file that cannot be read
 * or parsed ends the work early with one problem; after that, faults are collected and the
 * examination goes on. examineImage() takes label and free space, runs the disk check, then sends
 * a FileExaminer through the folders, which adds keyboard files and further problems to the same
 * report. The path the disk check named is handed to the examiner, so that one fault does not
 * appear twice.
 */
#include "slots/image_report.h"

#include <algorithm>
#include <set>

#include "catalogue/voice_sources.h"
#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "images/image_check.h"
#include "slots/blank_image.h"
#include "system/file_bytes.h"
#include "text/cp437.h"
#include "text/shown_path.h"
#include "text/text_forms.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// Characters no short name holds: DOS refuses them, and fsck.fat reports them.
constexpr std::string_view kBadNameCharacters = "\"*+,/:;<=>?[\\]|";

bool saneShortName(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast matters where char is signed: a byte such as 0x84 would be negative there, and
    // every accented letter would pass for a control character.
    return static_cast<unsigned char>(c) < 0x20 ||
           kBadNameCharacters.find(c) != std::string_view::npos;
  });
}

// The label's entry in the root folder, as DOS shows a disk's label.
std::string labelOf(const FatImage& image) {
  const FatGeometry& g = image.geometry();
  const auto root = image.bytes().subspan(g.rootOffset(), g.rootBytes());
  for (std::size_t at = 0; at + fat::entry::kSize <= root.size(); at += fat::entry::kSize) {
    const auto entry = root.subspan(at, fat::entry::kSize);
    if (entry[0] == fat::entry::kEndOfFolder) break;
    const std::uint8_t attributes = entry[fat::entry::kAttributes.offset];
    // A long name's pieces must be ruled out by the whole attribute value, because it includes the
    // volume label bit and would pass the bit test that follows.
    if (entry[0] == fat::entry::kDeleted || attributes == fat::entry::kLongNamePiece ||
        (attributes & fat::entry::kVolumeLabel) == 0) {
      continue;
    }
    std::string text = cp437Glyphs(
        std::string_view(reinterpret_cast<const char*>(entry.data()), fat::entry::kShortNameSize));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  return {};
}

// Walks the image for its directory entries and its keyboard files.
class FileExaminer : public ImageVisitor {
 public:
  FileExaminer(const FatImage& image, ImageReport& report, std::string skippedPath)
      : image_(image), report_(report), skipped_(std::move(skippedPath)) {}

  void file(std::string_view path, const DirEntry& entry) override {
    // The name is tested before the skipped path, so a skipped file's short name is still recorded
    // and a later entry with the same name is noticed.
    if (!saneEntry(path, entry) || path == skipped_) return;
    const auto bytes = image_.read(entry);
    if (!bytes) {
      problem(path, describe(bytes.error()));
      return;
    }
    const FileKind kind = fileKindOf(*bytes);
    if (kind == FileKind::Unknown) return;
    // Starts with 0 voices and is listed even if no voice set turns up; the problem line then
    // tells why. Otherwise each set counts for kVoicesPerBank voices.
    KeyboardFile found{std::string(path), kind, 0};
    const auto sources = voiceSourcesOf(*bytes);
    if (sources && !sources->sets.empty()) {
      found.voices = static_cast<int>(sources->sets.size()) * kVoicesPerBank;
    } else {
      problem(path, sources ? std::string("no voice set") : sources.error());
    }
    report_.files.push_back(std::move(found));
  }

  void folder(std::string_view path, const DirEntry& entry) override {
    if (saneEntry(path, entry) && entry.size != 0) {
      problem(path, "a folder's entry with a size");
    }
  }

  void unreadable(std::string_view path, ReadFault fault) override {
    if (path != skipped_) {
      problem(path, describe(fault));
    }
  }

 private:
  // The path is the disk's bytes; the line is UTF-8.
  void problem(std::string_view path, std::string_view reason) {
    report_.problems.push_back(shownPath(path) + ": " + std::string(reason));
  }

  bool saneEntry(std::string_view path, const DirEntry& entry) {
    if (!saneShortName(entry.shortName)) {
      problem(path, "a name no DOS disk holds");
      return false;
    }
    // Names are told apart without regard to case; the path holds the short name where the
    // entry has no long one.
    const std::size_t slash = path.rfind('/');
    // "A/B/X.SYX" gives the folder "A/B", and a path without a slash gives an empty one. With the
    // folder in the key, equal names in different folders do not clash.
    const std::string folder(path.substr(0, slash == std::string_view::npos ? 0 : slash));
    if (!shortNames_.insert(folder + "/" + upperCase(entry.shortName)).second) {
      problem(path, "a second entry of that name");
      return false;
    }
    return true;
  }

  const FatImage& image_;
  ImageReport& report_;
  std::string skipped_;
  // The short names met so far, each after its folder's path.
  std::set<std::string> shortNames_;
};

}  // namespace

ImageReport examineImage(const fs::path& path) {
  ImageReport report;
  FileBytes file = readWholeFile(path, kLargestImageSize);
  if (file.status != FileBytes::Status::Read) {
    // A file that is too large was opened all the same; it just cannot be an image. Other failures
    // count as not opened and carry the system's message.
    report.opened = file.status == FileBytes::Status::TooLarge;
    report.problems.push_back(file.status == FileBytes::Status::TooLarge ? "not an image: too large"
                                                                         : file.error.message());
    return report;
  }
  report.size = file.bytes.size();
  auto image = FatImage::parse(std::move(file.bytes));
  if (!image) {
    report.problems.push_back("not an image: " + std::string(describe(image.error())));
    return report;
  }
  report.label = labelOf(*image);
  report.freeBytes = image->freeBytes();
  const std::optional<CheckFault> fault = checkImage(*image);
  if (fault) {
    // Only the copy gets the readable path. The fault keeps the disk's own bytes, which the
    // examiner compares with the paths of the walk.
    CheckFault shown = *fault;
    shown.path = fault->path.empty() ? std::string() : shownPath(fault->path);
    report.problems.push_back(describe(shown));
  }
  // The file the disk's check named is not named twice.
  FileExaminer examiner(*image, report, fault ? fault->path : std::string());
  // Runs even after a fault of the disk, so the report still lists the files that can be read.
  image->walk(examiner);
  return report;
}

// Only an exact size gets a floppy's name: 737280 gives "720K", while 737281 comes back as its
// digits.
std::string imageSizeText(std::uint64_t size) {
  for (const FloppySize floppy : {FloppySize::K720, FloppySize::M144}) {
    if (size == imageBytes(floppy)) return sizeText(floppy);
  }
  return std::to_string(size);
}

}  // namespace zem
