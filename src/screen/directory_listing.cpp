#include "screen/directory_listing.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "screen/answer_rules.h"
#include "screen/console.h"
#include "screen/cp437.h"
#include "screen/file_lookup.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kColumnWidth = 16;
constexpr std::size_t kNamesPerRow = 5;
constexpr std::size_t kRowWidth = kColumnWidth * kNamesPerRow;

/// Where a typed pattern searches, and for which names.
struct SearchPlace {
  fs::path folder;
  std::string namePattern;  ///< code page 437, as typed
};

SearchPlace searchPlace(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(pattern)};
  // The slash stays with the folder, so that "/x*" searches the root folder.
  const std::string_view folder = pattern.substr(0, slash + 1);
  SearchPlace place{findExistingFile(folder).value_or(fs::path(cp437ToUtf8(folder))),
                    std::string(pattern.substr(slash + 1))};
  // A folder alone lists everything in it.
  if (place.namePattern.empty()) place.namePattern = "*";
  return place;
}

/// The names of the matching entries as the screen shows them (folders in brackets), sorted
/// without regard to case; nothing when the folder cannot be read.
std::optional<std::vector<std::string>> matchingNames(const SearchPlace& place) {
  struct Match {
    std::string upper;
    std::string name;
    bool folder;
  };
  std::error_code error;
  fs::directory_iterator entry(place.folder, error);
  if (error) return std::nullopt;
  std::vector<Match> matches;
  for (; entry != fs::directory_iterator(); entry.increment(error)) {
    if (error) return std::nullopt;
    const std::string name = utf8ToCp437(entry->path().filename().string());
    if (!wildcardMatch(place.namePattern, name)) continue;
    matches.push_back({upperCase(name), name, entry->is_directory(error)});
  }
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
  });
  std::vector<std::string> names;
  for (const Match& match : matches) {
    names.push_back(match.folder ? "[" + match.name + "]" : match.name);
  }
  return names;
}

/// Screen rows of names and, for each row, how many names stand on it and on the rows before.
struct NameRows {
  std::vector<std::string> rows;
  std::vector<std::size_t> namesThrough;
};

/// A name longer than a column takes as many columns as it needs, so that every name can be
/// read in full and typed again.
NameRows layOut(const std::vector<std::string>& names) {
  NameRows out;
  std::size_t column = kNamesPerRow;
  for (const std::string& name : names) {
    const std::string shown = name.substr(0, kRowWidth - 1);
    const std::size_t columns = shown.size() / kColumnWidth + 1;
    if (column + columns > kNamesPerRow) {
      out.rows.emplace_back();
      out.namesThrough.push_back(out.namesThrough.empty() ? 0 : out.namesThrough.back());
      column = 0;
    }
    out.rows.back().resize(column * kColumnWidth, ' ');
    out.rows.back() += shown;
    ++out.namesThrough.back();
    column += columns;
  }
  return out;
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  const std::string p = upperCase(pattern);
  const std::string n = upperCase(name);
  std::size_t pi = 0;
  std::size_t ni = 0;
  // Where the last * stood and how much of the name it has taken so far: on a mismatch it
  // takes one character more.
  std::optional<std::size_t> star;
  std::size_t starName = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      starName = ni;
    } else if (star) {
      pi = *star + 1;
      ni = ++starName;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::string directoryHeading(std::string_view pattern) {
  std::error_code error;
  fs::path folder = fs::absolute(searchPlace(pattern).folder, error).lexically_normal();
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  return (" Directory of " + utf8ToCp437(folder.string())).substr(0, kRowWidth);
}

bool showDirectoryListing(Console& console, std::string_view pattern, int firstRow, int lastRow) {
  const SearchPlace place = searchPlace(pattern);
  const std::optional<std::vector<std::string>> names = matchingNames(place);
  if (!names || names->empty()) return false;
  const NameRows laidOut = layOut(*names);
  const auto fitting = static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 1));
  const bool allFit = laidOut.rows.size() <= fitting;
  const std::size_t shownRows = allFit ? laidOut.rows.size() : fitting - 1;
  console.moveCursor(firstRow, 1);
  for (std::size_t r = 0; r < shownRows; ++r) console.writeLine(laidOut.rows[r]);
  if (!allFit) {
    const std::size_t shownNames = shownRows == 0 ? 0 : laidOut.namesThrough[shownRows - 1];
    console.writeLine("... and " + std::to_string(names->size() - shownNames) + " more not shown");
  }
  std::error_code error;
  const fs::space_info space = fs::space(place.folder, error);
  if (!error) console.writeLine("   " + std::to_string(space.available) + " bytes free");
  return true;
}

}  // namespace zem
