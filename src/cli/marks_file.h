#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/catalogue_marks.h"
#include "system/file_descriptor.h"
#include "system/safe_write.h"
#include "text/expected.h"

// The marks' export: a JSON object {"format": "zembrava-marks", "version": 1, "sounds": [...]},
// each sound with its hash (16 hex digits), the name and place of a voice of it for reading,
// and its marks.
namespace zem {

/// The export of the sounds' marks, as UTF-8 text, written a sound at a time: the JSON of each
/// sound is laid out as it stands in the whole file's, which is never in memory whole.
class MarksFileText {
 public:
  /// Writes the text before the first sound.
  explicit MarksFileText(const ByteSink& put);
  void add(const MarkedSound& sound);
  /// Writes the text after the last sound.
  void finish();

 private:
  void write(std::string_view text);

  const ByteSink& put_;
  bool empty_ = true;
};

/// An export of marks, read and every field checked before any sound is handed on, so that a
/// damaged file imports nothing. The file is read twice, a buffer at a time, never held whole,
/// nor its JSON: each sound's is made and let go in turn.
class MarksFile {
 public:
  /// The export at the path; the line "FILE: reason" when it cannot be read or is no export of
  /// marks.
  static Expected<MarksFile, std::string> read(const std::string& path);
  /// Hands on each sound's marks, in the file's order. Throws std::runtime_error with the line
  /// "FILE: reason" when the file cannot be read again or is no longer the file checked.
  void eachSound(const std::function<void(const SoundMarks&)>& take) const;

 private:
  MarksFile(std::string path, FileDescriptor file, const struct stat& checked)
      : path_(std::move(path)), file_(std::move(file)), checked_(checked) {}

  std::string path_;
  FileDescriptor file_;
  struct stat checked_;  // the file as the check read it
};

}  // namespace zem
