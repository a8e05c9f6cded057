#include "system/file_lookup.h"

#include <string>
#include <system_error>
#include <vector>

#include "text/cp437.h"
#include "text/name_match.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

bool entryExists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

bool isDirectory(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

// The entry of a folder that a typed name means: the name itself when it exists, otherwise
// the first entry in sorted order that differs from it only in the case of letters, otherwise
// the first that also shows a '?' in place of a byte that is not UTF-8 (or of a character
// code page 437 lacks) where the name has one. Only folders count for a part that has more of
// the path behind it.
std::optional<fs::path> findEntry(const fs::path& folder, const fs::path& name, bool mustBeFolder) {
  const fs::path exact = folder / name;
  if (entryExists(exact) && (!mustBeFolder || isDirectory(exact))) return exact;
  const std::string wanted = utf8ToCp437(name.string());
  std::optional<fs::path> best;
  NameMatch bestMatch = NameMatch::None;
  std::error_code error;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
       !error && it != end; it.increment(error)) {
    const fs::path entry = it->path().filename();
    const NameMatch match = matchTypedName(wanted, entry.string());
    if (match == NameMatch::None || match > bestMatch) continue;
    if (match == bestMatch && entry > *best) continue;
    if (mustBeFolder && !isDirectory(folder / entry)) continue;
    best = entry;
    bestMatch = match;
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

}  // namespace

std::optional<fs::path> findExistingFile(std::string_view typedPath) {
  const fs::path typed(cp437ToUtf8(typedPath));
  if (typed.empty()) return std::nullopt;
  if (entryExists(typed)) return typed;
  std::vector<fs::path> parts;
  for (const fs::path& part : typed.relative_path()) {
    if (!part.empty()) parts.push_back(part);
  }
  fs::path found = typed.root_path();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i] == "." || parts[i] == "..") {
      found /= parts[i];
      continue;
    }
    auto entry = findEntry(found, parts[i], !last);
    if (!entry) return std::nullopt;
    found = *entry;
  }
  return found;
}

}  // namespace zem
