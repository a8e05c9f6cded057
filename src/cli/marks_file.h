#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue_marks.h"
#include "text/expected.h"

// The marks' export: a JSON object {"format": "zembrava-marks", "version": 1, "sounds": [...]},
// each sound with its hash (16 hex digits), the name and place of a voice of it for reading,
// and its marks.
namespace zem {

/// The export of the sounds' marks, as UTF-8 text.
std::string marksFileText(const std::vector<MarkedSound>& sounds);

/// The marks of an export, every field checked; the line "FILE: reason" when the file cannot be
/// read or is no export of marks.
Expected<std::vector<SoundMarks>, std::string> readMarksFile(const std::string& path);

}  // namespace zem
