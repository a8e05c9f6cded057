#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/catalogue_marks.h"

namespace zem {

/// Where one voice lives.
struct VoicePlace {
  std::string file;     ///< the file's path bytes as the scan met them (absolute, any bytes)
  std::string inImage;  ///< the path inside a disk image ("SUB/LEAD.A1V"); empty for a plain file
  int set = 0;          ///< the voice set's number (1..) in an all file; 0 in a voice or song file
  int position = 1;     ///< 1 to 128
  bool operator==(const VoicePlace&) const = default;
};

/// One voice as the catalogue holds it.
struct CatalogueVoice {
  std::int64_t id = 0;  ///< stable while its file is unchanged; `#ID` picks it
  VoicePlace place;
  std::array<std::uint8_t, 10> name{};  ///< as stored
  std::string nameText;                 ///< the name as UTF-8 (code page 437), end blanks cut
  int category = 0;                     ///< byte 11
  std::uint64_t soundHash = 0;
  std::uint64_t voiceHash = 0;
  bool operator==(const CatalogueVoice&) const = default;
};

/// What find looks for: names containing the text without regard to case (an empty text is in
/// every name), optionally of one category, only in files under a folder, and only voices whose
/// sound has the marks asked for.
struct FindQuery {
  std::string text;
  std::optional<int> category;
  std::string inPath;  ///< empty for everywhere; else an absolute path (a folder or a file)
  MarkFilter marks;
};

/// Why the catalogue could not do something, in one line: "PATH: reason".
struct CatalogueError {
  std::string line;
  /// True when there is no catalogue at all yet, so that the librarian can say how to make one.
  bool missing = false;
};

/// A voice file, song file or all file and the disk image it lies in, shown as one line:
/// "IMAGE/inner" for a file inside an image, each byte that is not plain text escaped.
std::string shownFile(const VoicePlace& place);

}  // namespace zem
