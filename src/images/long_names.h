#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "images/fat_layout.h"

namespace zem {

/// The checksum a long name's pieces carry of the 11 bytes of their short name.
std::uint8_t shortNameChecksum(std::span<const std::uint8_t> shortName);

/// The UTF-8 form of a long name's UTF-16 units, up to the first 0 unit; nothing when the
/// units hold a lone surrogate, a control character or a '/', or no character at all.
std::optional<std::string> longNameText(std::span<const char16_t> units);

/// Gathers the long-name pieces that stand before a short entry, in disk order: the last
/// piece of the name first, down to piece 1.
class LongNameAssembler {
 public:
  /// Takes an entry with the long-name attributes. A piece out of order drops the run.
  void addPiece(std::span<const std::uint8_t> entry);
  /// Drops the pieces gathered: something other than a piece broke their run.
  void reset() { open_ = false; }
  /// The long name of this short entry, in UTF-8, and the run is dropped; empty when the
  /// pieces are missing or incomplete, belong to another short name, or spell no valid name.
  std::string finish(std::span<const std::uint8_t> shortEntry);

 private:
  std::array<char16_t, fat::long_name::kMostPieces * fat::long_name::kUnitsPerPiece> units_{};
  std::size_t pieces_ = 0;
  std::size_t expected_ = 0;
  std::uint8_t checksum_ = 0;
  bool open_ = false;
};

}  // namespace zem
