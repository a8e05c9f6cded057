/*
 * Builds slot file names and reads them back around the same prefix and suffix, so that slotOfName
 * returns the number slotName was given, for 0 to 9999.
 */
#include "slots/slot_names.h"

#include <cstdio>

#include "images/image_paths.h"

namespace zem {
namespace {

constexpr std::string_view kPrefix = "DSKA";
constexpr std::string_view kSuffix = ".IMG";
constexpr std::size_t kDigits = 4;

}  // namespace

std::string slotName(int slot) {
  char digits[kDigits + 1]{};
  // The buffer holds four digits and the final null: 12345 would be cut to "1234".
  std::snprintf(digits, sizeof digits, "%04d", slot);
  return std::string(kPrefix) + digits + std::string(kSuffix);
}

std::optional<int> slotOfName(std::string_view name) {
  // Tested first, so that the substr calls below stay inside the name.
  if (name.size() != kPrefix.size() + kDigits + kSuffix.size()) return std::nullopt;
  if (!sameNameIgnoringCase(name.substr(0, kPrefix.size()), kPrefix) ||
      !sameNameIgnoringCase(name.substr(kPrefix.size() + kDigits), kSuffix)) {
    return std::nullopt;
  }
  int slot = 0;
  for (const char c : name.substr(kPrefix.size(), kDigits)) {
    if (c < '0' || c > '9') return std::nullopt;
    slot = slot * 10 + (c - '0');
  }
  return slot;
}

}  // namespace zem
