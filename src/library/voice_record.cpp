/*
 * Reads, changes and compares voice records as raw bytes: name at offsets 0 to 9, category at 10,
 * sound from 11 on. Nothing is cached, so a change shows in the next read or index entry.
 */
#include "library/voice_record.h"

#include <algorithm>

#include "text/text_forms.h"

namespace zem {
namespace {

// A code's position is its category byte, so reordering would relabel stored voices.
constexpr std::array<const char*, kCategoryCount> kCategoryTable = {
    "--", "Pf", "Cp", "Or", "Gt", "Ba", "St", "En", "Br", "Rd", "Pi",
    "Ld", "Pd", "Fx", "Et", "Pc", "Se", "Dr", "Sc", "Vo", "Co"};

}  // namespace

std::string voiceName(const VoiceRecord& record) {
  return {record.begin(), record.begin() + kNameLength};
}

void setVoiceName(VoiceRecord& record, std::string_view text) {
  const std::string name = fixedWidth(text, kNameLength);
  std::copy(name.begin(), name.end(), record.begin());
}

int voiceCategory(const VoiceRecord& record) {
  return record[kCategoryByte];
}

void setVoiceCategory(VoiceRecord& record, int category) {
  // The cast keeps only the low 8 bits, so 256 would be stored as 0; callers keep the range.
  record[kCategoryByte] = static_cast<std::uint8_t>(category);
}

std::string categoryCode(int category) {
  // A record's byte can be as high as 255, far past the table's last index, 20.
  if (category < 0 || category >= kCategoryCount) return "??";
  return kCategoryTable[static_cast<std::size_t>(category)];
}

std::optional<int> categoryOfCode(std::string_view code) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
  };
  for (int category = 0; category < kCategoryCount; ++category) {
    if (lower(categoryCode(category)) == lower(code)) return category;
  }
  return std::nullopt;
}

void blankVoice(VoiceRecord& record) {
  setVoiceName(record, "----------");
  setVoiceCategory(record, 0);
}

void copyVoice(const VoiceRecord& source, VoiceRecord& target) {
  target = source;
}

bool sameVoice(const VoiceRecord& a, const VoiceRecord& b) {
  return a == b;
}

bool sameSound(const VoiceRecord& a, const VoiceRecord& b) {
  return std::equal(a.begin() + kSoundStart, a.end(), b.begin() + kSoundStart);
}

int soundDifference(const VoiceRecord& a, const VoiceRecord& b) {
  int differing = 0;
  // Counts differing bytes, not the size of the differences; 0 exactly when sameSound is true.
  for (std::size_t byte = kSoundStart; byte < a.size(); ++byte)
    differing += a[byte] != b[byte] ? 1 : 0;
  return differing;
}

VoiceIndexEntry indexEntryOf(const VoiceRecord& record) {
  VoiceIndexEntry entry{};
  // Takes the name, the category and the first five sound bytes.
  std::copy_n(record.begin(), entry.size(), entry.begin());
  return entry;
}

}  // namespace zem
