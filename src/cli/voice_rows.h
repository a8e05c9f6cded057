#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/catalogue_marks.h"
#include "cli/row_writer.h"
#include "library/voice_record.h"

namespace zem {

/// One voice as zemtool writes it out.
struct VoiceRow {
  std::optional<std::int64_t> id;                ///< a catalogue voice's id
  std::optional<int> group;                      ///< the group of equal voices it is in
  std::optional<int> difference;                 ///< sound bytes that differ from another's
  std::array<std::uint8_t, kNameLength> name{};  ///< as stored (code page 437)
  int category = 0;                              ///< byte 11
  std::string file;                              ///< the file's path bytes
  std::string inImage;                           ///< the path inside a disk image; "" for none
  int set = 0;                                   ///< the voice set of an all file; 0 for none
  int position = 1;                              ///< 1 to 128
  std::optional<SoundMarks> marks;               ///< the sound's marks, when they are shown
};

/// The row's name as UTF-8, each byte as the glyph code page 437 shows for it (so a zero byte
/// is a blank), without the blanks at its end.
std::string nameText(const VoiceRow& row);

/// Where the row's voice lives as one line of UTF-8: the file's path, and the path inside the
/// image after a '/', each shown as shownPath shows it.
std::string placeText(const VoiceRow& row);

/// Takes rows one at a time.
using RowTaker = std::function<void(const VoiceRow&)>;

/// Rows handed on one at a time, once, so that a long list never stands in memory whole; and
/// whether they have ids, groups, differences and marks.
struct RowStream {
  bool ids = false;
  bool groups = false;
  bool differences = false;
  bool marks = false;
  std::function<void(const RowTaker&)> each;
};

/// Writes the rows in a form as they come; nothing at all when there are none. The columns
/// are those of the form below, the id, group, difference and marks columns as the stream has
/// them.
/// Gives the number of rows.
std::uint64_t writeVoiceRows(std::ostream& out, const RowStream& rows, RowForm form);

/// Writes the rows in a form. Every form has an id column when any row has an id, a group
/// column when any row has a group, a difference column when any row has one and the marks'
/// columns (Fav, Tags, Rating) when any row has marks; the JSON forms give each object every
/// column's key, null where the row has no value (no set outside song and all files, no image
/// path outside images, no rating for a sound without one), "fav" as true or false and "tags"
/// as an array.
void writeVoiceRows(std::ostream& out, std::span<const VoiceRow> rows, RowForm form);

}  // namespace zem
