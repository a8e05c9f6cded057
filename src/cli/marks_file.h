#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue_marks.h"
#include "text/expected.h"

// The marks' export: a JSON object {"format": "zembrava-marks", "version": 1, "sounds": [...]},
// each sound with its hash (16 hex digits), the name and place of a voice of it for reading,
// and its marks.
namespace zem {

/// The export of the sounds' marks, as UTF-8 text, made a sound at a time: the JSON of each
/// sound is laid out as it would stand in the whole file's, without the whole file's JSON in
/// memory.
class MarksFileText {
 public:
  void add(const MarkedSound& sound);
  /// The text, once every sound is added.
  std::string finish() &&;

 private:
  std::string text_;
  bool empty_ = true;
};

/// The marks of an export, every field checked; the line "FILE: reason" when the file cannot be
/// read or is no export of marks.
Expected<std::vector<SoundMarks>, std::string> readMarksFile(const std::string& path);

}  // namespace zem
