/*
 * Makes blank floppy images by running mkfs.fat on a temporary file, and knows the two layouts
 * this needs. One table row per size feeds the mkfs.fat options, the capacity figures and the
 * check of the result, so the three cannot drift apart. makeBlankImage() leads the way: write
 * zeros, format, read the file back and compare it with the layout, then move it to a slot's name.
 * A failure on the way is thrown as SlotError, and the slot's name is given last, so no half-made
 * image ever bears it.
 */
#include "slots/blank_image.h"

#include <algorithm>
#include <array>
#include <vector>

#include "images/fat_image.h"
#include "images/fat_layout.h"
#include "images/image_check.h"
#include "slots/slot_error.h"
#include "slots/slot_folder.h"
#include "slots/slot_names.h"
#include "system/file_bytes.h"
#include "system/temporary_file.h"
#include "text/shown_path.h"
#include "text/text_forms.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// The standard DOS layout of each size, as mkfs.fat is told it and as the check expects it.
struct FloppyFormat {
  FloppySize size;
  std::string_view text;
  std::uint32_t sectors;  // of 512 bytes
  std::uint32_t sectorsPerTrack;
  std::uint32_t sectorsPerCluster;
  std::uint32_t rootEntries;
  std::uint8_t media;
  // Not among the options mkfsRequest() passes: mkfs.fat works it out itself, and
  // isStandardBlank() compares the outcome with this figure.
  std::uint32_t sectorsPerFat;
};

constexpr std::array kFormats{
    FloppyFormat{FloppySize::K720, "720K", 1440, 9, 2, 112, 0xF9, 3},
    FloppyFormat{FloppySize::M144, "1.44M", 2880, 18, 1, 224, 0xF0, 9},
};
constexpr std::uint32_t kSectorBytes = 512;
constexpr std::size_t kMostLabelCharacters = 11;
constexpr std::string_view kLabelMarks = " $%'-_@~`!(){}^#&";
// mkfs.fat formats a floppy in milliseconds.
constexpr double kMkfsSeconds = 10;
// mkfs.fat lives in sbin, which a user's PATH often lacks.
constexpr std::array<std::string_view, 3> kMkfsPrograms{"mkfs.fat", "/usr/sbin/mkfs.fat",
                                                        "/sbin/mkfs.fat"};
constexpr std::string_view kMkfsMissing = "mkfs.fat not found (apt install dosfstools)";

// Every FloppySize needs its row in kFormats, because the search result is dereferenced without a
// test for the end.
const FloppyFormat& formatOf(FloppySize size) {
  return *std::find_if(kFormats.begin(), kFormats.end(),
                       [size](const FloppyFormat& f) { return f.size == size; });
}

// Writes the low byte alone, always as two digits: 0xF9 gives F from the shift and 9 from the
// mask. That is enough for a media byte; higher bits are dropped.
std::string hex(std::uint32_t number) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return std::string("0x") + kDigits[number >> 4 & 0xF] + kDigits[number & 0xF];
}

// Whether the file mkfs.fat made is a whole, empty floppy of the standard layout.
bool isStandardBlank(const fs::path& path, const FloppyFormat& format) {
  FileBytes file = readWholeFile(path, kLargestImageSize);
  if (file.status != FileBytes::Status::Read) return false;
  const auto image = FatImage::parse(std::move(file.bytes));
  // checkImage() returns a fault or nothing, so a value here means that the image failed.
  if (!image || checkImage(*image) || !image->root().empty()) return false;
  const FatGeometry& g = image->geometry();
  return image->bytes().size() == std::uint64_t{format.sectors} * kSectorBytes &&
         g.bytesPerSector == kSectorBytes && g.totalSectors == format.sectors &&
         g.sectorsPerCluster == format.sectorsPerCluster && g.rootEntries == format.rootEntries &&
         g.media == format.media && g.fatCount == 2 && g.type == FatType::Fat12 &&
         g.sectorsPerFat == format.sectorsPerFat;
}

// mkfs.fat formats the temporary file; SlotError when it cannot.
void format(const TemporaryFile& file, const BlankImageRequest& request, ProgramRunner& runner) {
  std::error_code error;
  const fs::path absolute = fs::absolute(file.path(), error);
  if (error) throw SlotError(shownPath(file.path().string()) + ": " + error.message());
  for (const std::string_view program : kMkfsPrograms) {
    const ProgramResult run =
        runner.run(mkfsRequest(std::string(program), absolute, request.size, request.label));
    // Only a program that is not there leads on to the next place. One that ran out of time or
    // failed ends the search with its own message.
    if (run.failure == RunFailure::NotFound) continue;
    if (run.failure == RunFailure::TimedOut) throw SlotError("mkfs.fat did not finish in time");
    if (!run.succeeded()) {
      // Keeps the first line of what mkfs.fat said; with no line break find() gives npos and the
      // whole text is taken.
      std::string said = run.errors.substr(0, run.errors.find('\n'));
      throw SlotError("mkfs.fat could not format the image" + (said.empty() ? "" : ": " + said));
    }
    return;
  }
  throw SlotError(std::string(kMkfsMissing));
}

}  // namespace

std::string sizeText(FloppySize size) {
  return std::string(formatOf(size).text);
}

std::optional<FloppySize> floppySizeOf(std::string_view text) {
  const std::string upper = upperCase(text);
  for (const FloppyFormat& format : kFormats) {
    if (upper == format.text) return format.size;
  }
  return std::nullopt;
}

std::uint64_t imageBytes(FloppySize size) {
  return std::uint64_t{formatOf(size).sectors} * kSectorBytes;
}

// What is left for files after the boot sector, two FATs and the root folder. For 720K the root
// takes 112 / 16 = 7 sectors, so 1440 - 1 - 6 - 7 = 1426 remain, which is 713 clusters of 1024
// bytes; for 1.44M it is 2880 - 1 - 18 - 14 = 2847 clusters of 512.
BlankCapacity blankCapacity(FloppySize size) {
  const FloppyFormat& f = formatOf(size);
  constexpr std::uint32_t kEntriesPerSector = kSectorBytes / fat::entry::kSize;
  const std::uint32_t rootSectors = (f.rootEntries + kEntriesPerSector - 1) / kEntriesPerSector;
  const std::uint32_t dataSectors = f.sectors - 1 - 2 * f.sectorsPerFat - rootSectors;
  return {f.sectorsPerCluster * kSectorBytes, dataSectors / f.sectorsPerCluster, f.rootEntries};
}

std::optional<std::string> volumeLabel(std::string_view text) {
  std::string upper = upperCase(text);
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kLabelMarks.find(c) != kLabelMarks.npos;
  };
  // The test for an empty text comes first because front() needs a character. "my disk" comes back
  // as "MY DISK", while "a.b" is refused for its point.
  if (upper.empty() || upper.size() > kMostLabelCharacters || upper.front() == ' ' ||
      !std::all_of(upper.begin(), upper.end(), allowed)) {
    return std::nullopt;
  }
  return upper;
}

// A 720K floppy gets -s 2, -r 112, -M 0xF9 and -g 2/9, with 1440 × 512 / 1024 = 720 as the block
// count. The label goes in as it stands, without the tests of volumeLabel().
ProgramRequest mkfsRequest(const std::string& program, const fs::path& path, FloppySize size,
                           const std::string& label) {
  const FloppyFormat& f = formatOf(size);
  ProgramRequest request;
  request.program = program;
  request.arguments = {"-F", "12",
                       "-f", "2",
                       "-S", std::to_string(kSectorBytes),
                       "-s", std::to_string(f.sectorsPerCluster),
                       "-r", std::to_string(f.rootEntries),
                       "-M", hex(f.media),
                       "-g", "2/" + std::to_string(f.sectorsPerTrack)};
  if (!label.empty()) {
    request.arguments.emplace_back("-n");
    request.arguments.push_back(label);
  }
  // The image is an absolute path, so that it cannot read as an option; the count is of
  // 1024-byte blocks.
  request.arguments.push_back(path.string());
  request.arguments.push_back(std::to_string(f.sectors * kSectorBytes / 1024));
  request.inheritEnvironment = false;
  request.timeoutSeconds = kMkfsSeconds;
  request.outputLimit = 4096;
  return request;
}

std::string makeBlankImage(const fs::path& folder, const BlankImageRequest& request,
                           ProgramRunner& runner) {
  const FloppyFormat& f = formatOf(request.size);
  const std::string shownFolder = shownPath(folder.string());
  // Made in the target folder itself, so that taking the slot's name later does not mean crossing
  // to another file system.
  TemporaryFile file(FileLayer::system(), folder);
  if (file.fd() < 0) throw SlotError(shownFolder + ": " + file.error().message());
  // Written whole rather than made sparse, so that a full stick says so before anything else.
  const std::vector<std::uint8_t> zeros(imageBytes(request.size));
  if (const std::error_code error = writeWholeFile(file.path(), zeros)) {
    throw SlotError(shownFolder + ": " + error.message());
  }
  format(file, request, runner);
  if (!isStandardBlank(file.path(), f)) {
    throw SlotError("mkfs.fat made no standard " + std::string(f.text) + " floppy");
  }
  // Each turn finds the name taken meanwhile; a folder of every slot ends the turns.
  for (int turn = 0; turn < kSlotCount; ++turn) {
    const SlotFolder slots = readSlotFolder(folder);
    const std::optional<int> slot = request.slot ? request.slot : slots.freeSlot();
    if (!slot) throw SlotError(shownFolder + ": every slot is taken");
    std::string name = slotName(*slot);
    // The move is tried only for a slot the folder showed as free. file_exists stands for both
    // ways of losing it: taken when the folder was read, or taken since.
    const std::error_code error = slots.taken(*slot) ? std::make_error_code(std::errc::file_exists)
                                                     : file.moveInPlace(folder / name);
    if (!error) return name;
    if (error != std::errc::file_exists) {
      throw SlotError(shownPath((folder / name).string()) + ": " + error.message());
    }
    // A slot that was asked for is never swapped for another. Otherwise the next turn reads the
    // folder again and picks the slot that is lowest by then.
    if (request.slot) throw SlotError(name + ": slot " + std::to_string(*slot) + " is taken");
  }
  throw SlotError(shownFolder + ": every slot is taken");
}

}  // namespace zem
