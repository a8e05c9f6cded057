#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_types.h"
#include "catalogue/voice_sources.h"
#include "images/fat_image.h"
#include "library/voice_record.h"

namespace zem {

/// Reads catalogue voices from their files again, for the near-copy searches, which compare
/// sounds byte by byte and keep no sound bytes in the catalogue: a file is read once for the
/// voices of it asked one after another, and a disk image once for its files asked likewise.
class SoundReader {
 public:
  /// The voice at the place as its file holds it, if it still has the sound the catalogue
  /// holds (the file is unchanged since the scan); nothing when the file is gone, changed or
  /// unreadable.
  std::optional<VoiceRecord> read(const VoicePlace& place, std::uint64_t soundHash);

 private:
  void open(const VoicePlace& place);

  bool opened_ = false;
  std::string file_, inImage_;
  std::vector<std::uint8_t> bytes_;
  VoiceSources sources_;  // no sets when the file could not be read
  bool imageOpened_ = false;
  std::string imageFile_;
  std::optional<FatImage> image_;  // none when the image file could not be opened
};

}  // namespace zem
