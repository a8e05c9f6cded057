#include "text/name_completion.h"

#include <algorithm>

#include "text/folder_and_name.h"
#include "text/text_forms.h"

namespace zem {
namespace {

constexpr std::string_view kGap = "  ";
constexpr std::string_view kMore = "...";

bool fits(const NameCandidate& entry, std::string_view typedName) {
  if (entry.name.starts_with('.') && !typedName.starts_with('.')) return false;
  return upperCase(entry.name).starts_with(upperCase(typedName));
}

std::string shownName(const NameCandidate& entry) {
  return entry.folder ? entry.name + "/" : entry.name;
}

// How far every name agrees with the first without regard to case.
std::size_t sharedLength(std::span<const NameCandidate> entries) {
  const std::string first = upperCase(entries.front().name);
  std::size_t length = first.size();
  for (const NameCandidate& entry : entries) {
    const std::string name = upperCase(entry.name);
    const auto end = first.begin() + static_cast<std::ptrdiff_t>(length);
    length = static_cast<std::size_t>(
        std::mismatch(first.begin(), end, name.begin(), name.end()).first - first.begin());
  }
  return length;
}

char lowerCase(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Typed in small letters only: the completion goes on in small letters where the entries
// differ in case; otherwise in capitals, as the keyboard's disks name their files.
bool typedInSmallLetters(std::string_view typedName) {
  const auto small = [](char ch) { return ch >= 'a' && ch <= 'z'; };
  const auto capital = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
  return std::any_of(typedName.begin(), typedName.end(), small) &&
         std::none_of(typedName.begin(), typedName.end(), capital);
}

// The shared part, each character as the entries have it when they agree on it.
std::string sharedPart(std::span<const NameCandidate> entries, std::string_view typedName) {
  std::string shared;
  const bool small = typedInSmallLetters(typedName);
  const std::size_t length = sharedLength(entries);
  for (std::size_t i = 0; i < length; ++i) {
    const char ch = entries.front().name[i];
    const bool agree = std::all_of(entries.begin(), entries.end(),
                                   [&](const NameCandidate& entry) { return entry.name[i] == ch; });
    if (agree) {
      shared += ch;
    } else if (i < typedName.size()) {
      shared += typedName[i];
    } else {
      shared += small ? lowerCase(ch) : upperCase(std::string_view(&ch, 1)).front();
    }
  }
  return shared;
}

}  // namespace

Completion completeName(std::string_view typed, const NameSource& source) {
  const auto [folder, typedName] = folderAndName(typed);
  std::vector<NameCandidate> fitting;
  for (NameCandidate& entry : source.entries(folder)) {
    if (fits(entry, typedName)) fitting.push_back(std::move(entry));
  }
  if (fitting.empty()) return {std::string(typed), {}};
  if (fitting.size() == 1) return {std::string(folder) + shownName(fitting.front()), {}};
  std::sort(fitting.begin(), fitting.end(), [](const NameCandidate& a, const NameCandidate& b) {
    return caseBlindBefore(a.name, b.name);
  });
  Completion completion{std::string(folder) + sharedPart(fitting, typedName), {}};
  for (const NameCandidate& entry : fitting) completion.candidates.push_back(shownName(entry));
  return completion;
}

std::string candidateLine(std::span<const std::string> candidates, std::size_t width) {
  std::string line;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string_view gap = line.empty() ? "" : kGap;
    const bool last = i + 1 == candidates.size();
    // Room for this name and, unless it is the last, for the "..." that may have to follow it.
    const std::size_t needed =
        gap.size() + candidates[i].size() + (last ? 0 : kGap.size() + kMore.size());
    if (line.size() + needed > width) {
      line += gap;
      line += kMore;
      return line.substr(0, width);
    }
    line += gap;
    line += candidates[i];
  }
  return line;
}

}  // namespace zem
