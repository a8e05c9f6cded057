/*
 * Fetches one voice's record from disk and hands it out only if its sound still hashes to the
 * value the caller holds. The last file's bytes and voice sets are kept, and the last image apart
 * from them, so callers gain by asking for places grouped by file and image.
 */
#include "catalogue/sound_reader.h"

#include <algorithm>

#include "catalogue/voice_hashes.h"
#include "storage/disk_images.h"

namespace zem {

void SoundReader::open(const VoicePlace& place) {
  // Set before the reading, so a file that fails is not tried again for its next voice.
  opened_ = true;
  file_ = place.file;
  inImage_ = place.inImage;
  bytes_.clear();
  // Emptied first: each early return below then leaves no sets, and read finds nothing.
  sources_ = {};
  if (place.inImage.empty()) {
    auto bytes = readPlaceFile(place);
    if (!bytes) return;
    bytes_ = *std::move(bytes);
  } else {
    // The image is kept for its next files: readPlaceFile would read it whole for each.
    if (!imageOpened_ || imageFile_ != place.file) {
      // Noted before the opening, so an image that cannot be opened is tried once for a run of its
      // files.
      imageOpened_ = true;
      imageFile_ = place.file;
      image_.reset();
      auto image = openDiskImage(place.file);
      if (image) image_.emplace(*std::move(image));
    }
    if (!image_) return;
    auto bytes = image_->read(place.inImage);
    if (!bytes) return;
    bytes_ = *std::move(bytes);
  }
  auto sources = voiceSourcesOf(bytes_);
  if (sources) sources_ = *std::move(sources);
}

std::optional<VoiceRecord> SoundReader::read(const VoicePlace& place, std::uint64_t soundHash) {
  if (!opened_ || place.file != file_ || place.inImage != inImage_) open(place);
  if (place.position < 1 || place.position > kVoicesPerBank) return std::nullopt;
  const auto set = std::find_if(sources_.sets.begin(), sources_.sets.end(),
                                [&place](const SourceSet& s) { return s.number == place.set; });
  if (set == sources_.sets.end()) return std::nullopt;
  const std::uint8_t* at = voiceRecordAt(bytes_, *set, place.position);
  // The set and position may still exist in a rewritten file, so the sound itself decides.
  if (zem::soundHash(at) != soundHash) return std::nullopt;
  VoiceRecord record;
  std::copy_n(at, record.size(), record.begin());
  return record;
}

}  // namespace zem
