/*
 * Decodes a folder's raw 32-byte entries into DirEntry values, one pass per add() call. Long-name
 * pieces come before the short entry they belong to, so they gather in longName_ until that entry
 * arrives. This state outlives a call: a name may begin in one cluster and end in the next, so
 * clusters must be added in chain order.
 */
#include "images/directory_entries.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zem {
namespace {

using namespace fat::entry;

constexpr std::string_view kDot = ".          ";
constexpr std::string_view kDotDot = "..         ";

bool isDotEntry(std::span<const std::uint8_t> entry) {
  const auto name = entry.first(kShortNameSize);
  const auto is = [&name](std::string_view dots) {
    return std::equal(name.begin(), name.end(), dots.begin(), dots.end());
  };
  return is(kDot) || is(kDotDot);
}

// A name or extension without its padding blanks, in lower case when the case bit says so;
// gives the end of what it wrote.
char* putPart(char* out, std::span<const std::uint8_t> part, bool lowerCase) {
  while (!part.empty() && part.back() == ' ') part = part.first(part.size() - 1);
  for (std::uint8_t byte : part) {
    const bool upper = byte >= 'A' && byte <= 'Z';
    *out++ = static_cast<char>(lowerCase && upper ? byte - 'A' + 'a' : byte);
  }
  return out;
}

std::string shortNameOf(std::span<const std::uint8_t> entry) {
  const std::uint32_t caseBits = fat::readField(entry, kCaseBits);
  std::array<char, kShortNameSize + 1> text;
  char* end = putPart(text.data(), entry.subspan(kName.offset, kName.size),
                      (caseBits & kLowerCaseName) != 0);
  // An empty name leaves text[0] unset, so the length is tested before the byte is read.
  if (end != text.data() && static_cast<std::uint8_t>(text[0]) == kEscapedE5) {
    text[0] = static_cast<char>(kDeleted);
  }
  char* const dot = end;
  end = putPart(dot + 1, entry.subspan(kExtension.offset, kExtension.size),
                (caseBits & kLowerCaseExtension) != 0);
  // Without an extension the end moves back over the place kept for the dot. The dot is still
  // written there: after an 8-byte name that is text[8], inside the 12 bytes.
  if (end == dot + 1) end = dot;
  *dot = '.';
  return {text.data(), end};
}

}  // namespace

bool FolderReader::add(std::span<const std::uint8_t> bytes) {
  if (entries_.empty()) entries_.reserve(bytes.size() / kSize);
  for (std::size_t at = 0; at + kSize <= bytes.size(); at += kSize) {
    const auto entry = bytes.subspan(at, kSize);
    if (entry[0] == kEndOfFolder) return false;
    if (entry[0] == kDeleted) {
      longName_.reset();
      continue;
    }
    const auto attributes = static_cast<std::uint8_t>(fat::readField(entry, kAttributes));
    // Must come before the label test below: a piece's 0x0F includes the volume-label bit 0x08, so
    // its name would be lost there.
    if ((attributes & kAttributeMask) == kLongNamePiece) {
      longName_.addPiece(entry);
      continue;
    }
    // Runs even for an entry the next line drops, since pieces met before a label must not be left
    // for the file after it.
    std::string longName = longName_.finish(entry);
    if ((attributes & kVolumeLabel) != 0 || isDotEntry(entry)) continue;
    entries_.push_back(DirEntry{shortNameOf(entry), std::move(longName), attributes,
                                fat::readField(entry, kFileSize),
                                fat::readField(entry, kFirstCluster)});
    if (!exactName_.empty() && entries_.back().isNamed(exactName_)) return false;
  }
  return true;
}

}  // namespace zem
