/*
 * Splits paths into names and matches a name against a folder's entries, folding only ASCII
 * letters. The parts and the picked entry point into the caller's data, which must outlive them.
 */
#include "images/image_paths.h"

#include <algorithm>

namespace zem {
namespace {

constexpr char kSeparator = '/';

char foldCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::vector<std::string_view> pathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find(kSeparator), path.size());
    if (end > 0) parts.push_back(path.substr(0, end));
    // Clamped because the last part has no slash after it: for "SUB", end is 3 and removing 4
    // would be undefined.
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return parts;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return foldCase(x) == foldCase(y); });
}

const DirEntry* pickEntry(std::span<const DirEntry> entries, std::string_view name) {
  const DirEntry* blind = nullptr;
  for (const DirEntry& entry : entries) {
    if (entry.isNamed(name)) return &entry;
    // Only the first caseless match is kept, and the loop goes on because a later exact match
    // still wins.
    if (blind == nullptr && (sameNameIgnoringCase(entry.longName, name) ||
                             sameNameIgnoringCase(entry.shortName, name))) {
      blind = &entry;
    }
  }
  return blind;
}

}  // namespace zem
