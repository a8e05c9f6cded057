#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "library/session_contents.h"

namespace zem {

/// Layout of a session journal (docs/session-journal.md). Numbers are little-endian.
namespace journal {
inline constexpr std::string_view kMagic{"ZEMBSES\x1a", 8};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 28;
inline constexpr std::size_t kChecksumSize = 4;
inline constexpr std::size_t kFileNameSize = 12;
inline constexpr int kMostBanks = 20;
/// Header flag: the kept internal elements follow the elements head.
inline constexpr std::uint16_t kElementsLoaded = 1;
/// Bank flags: the saved flag is "Y"; the contents as last loaded or written follow.
inline constexpr std::uint8_t kBankSaved = 1;
inline constexpr std::uint8_t kSavedContentsFollow = 2;
}  // namespace journal

/// Why a journal cannot be read.
enum class JournalProblem {
  Damaged,       ///< too short, a wrong checksum, or contents that do not add up
  OtherVersion,  ///< sound, but written in a layout this program does not know
};

/// A journal read back, or why it could not be.
using JournalReading = std::variant<SessionContents, JournalProblem>;

/// The bytes of a journal: each distinct voice once, then each bank as the numbers of its voices.
std::vector<std::uint8_t> encodeJournal(const SessionContents& session);

/// Reads a journal; any bytes at all give a session or a problem, never more.
JournalReading decodeJournal(std::span<const std::uint8_t> bytes);

}  // namespace zem
