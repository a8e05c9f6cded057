#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_marks.h"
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

/// The marks of an export, every field checked; the line "FILE: reason" when the file cannot be
/// read or is no export of marks.
Expected<std::vector<SoundMarks>, std::string> readMarksFile(const std::string& path);

}  // namespace zem
