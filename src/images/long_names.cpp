/*
 * Rebuilds a long file name from the directory entries that precede its short entry. addPiece
 * stores each piece's units at the place its order number gives and counts down to 0; finish then
 * checks the count and the checksum before longNameText converts the units to UTF-8.
 */
#include "images/long_names.h"

#include "text/cp437.h"

namespace zem {
namespace {

constexpr char16_t kHighSurrogates = 0xD800;
constexpr char16_t kLowSurrogates = 0xDC00;
constexpr char16_t kPastSurrogates = 0xE000;
constexpr char32_t kFirstPrintable = 0x20;

}  // namespace

std::uint8_t shortNameChecksum(std::span<const std::uint8_t> shortName) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < fat::entry::kShortNameSize; ++i) {
    // Rotates the sum right by one bit, then adds the byte modulo 256: a sum of 0x03 becomes 0x81
    // before the addition.
    sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortName[i]);
  }
  return sum;
}

std::optional<std::string> longNameText(std::span<const char16_t> units) {
  std::string text;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    char32_t point = units[i];
    if (point >= kLowSurrogates && point < kPastSurrogates) return std::nullopt;
    if (point >= kHighSurrogates && point < kLowSurrogates) {
      if (i + 1 == units.size() || units[i + 1] < kLowSurrogates ||
          units[i + 1] >= kPastSurrogates) {
        return std::nullopt;
      }
      // The increment also consumes the low surrogate. For D83D DE00: 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      point = 0x10000 + ((point - kHighSurrogates) << 10) + (units[++i] - kLowSurrogates);
    }
    if (point < kFirstPrintable || point == '/') return std::nullopt;
    appendUtf8(text, point);
  }
  if (text.empty()) return std::nullopt;
  return text;
}

void LongNameAssembler::addPiece(std::span<const std::uint8_t> entry) {
  using namespace fat::long_name;
  const std::uint32_t first = fat::readField(entry, kOrder);
  const std::size_t order = first & ~std::uint32_t{kLastPiece};
  const auto checksum = static_cast<std::uint8_t>(fat::readField(entry, kChecksum));
  if (order == 0 || order > kMostPieces || fat::readField(entry, kType) != 0) {
    reset();
    return;
  }
  // A piece flagged as last starts a new run even when one is open. A name of three pieces then
  // expects 3, 2, 1.
  if ((first & kLastPiece) != 0) {
    open_ = true;
    pieces_ = order;
    expected_ = order;
    checksum_ = checksum;
  } else if (!open_ || order != expected_ || checksum != checksum_) {
    reset();
    return;
  }
  // The order is between 1 and kMostPieces here, which keeps every write inside units_.
  std::size_t unit = (order - 1) * kUnitsPerPiece;
  for (const fat::Field run : kUnitRuns) {
    for (std::size_t at = run.offset; at < run.offset + run.size; at += 2) {
      units_[unit++] = static_cast<char16_t>(fat::readLe16(entry, at));
    }
  }
  expected_ = order - 1;
}

std::string LongNameAssembler::finish(std::span<const std::uint8_t> shortEntry) {
  const bool complete = open_ && expected_ == 0 && checksum_ == shortNameChecksum(shortEntry);
  // Closed whatever the outcome, so that these pieces cannot attach to a later short entry.
  open_ = false;
  if (!complete) return {};
  // units_ is not cleared between runs, so only the part this run has filled is read.
  const auto units =
      std::span<const char16_t>(units_).first(pieces_ * fat::long_name::kUnitsPerPiece);
  return longNameText(units).value_or(std::string());
}

}  // namespace zem
