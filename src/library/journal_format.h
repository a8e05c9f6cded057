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
inline constexpr std::size_t kMostBanks = 20;
/// Header flag: the kept internal elements follow the elements head.
inline constexpr std::uint16_t kElementsLoaded = 1;
/// Bank flags: the saved flag is "Y"; the contents as last loaded or written follow.
inline constexpr std::uint8_t kBankSaved = 1;
inline constexpr std::uint8_t kSavedContentsFollow = 2;
/// A bank's file name and the pool numbers of its 128 voices.
inline constexpr std::size_t kBankContentsSize = kFileNameSize + std::size_t{2} * kVoicesPerBank;
/// Two sets of voices a bank at most: its own and those last loaded or written.
inline constexpr std::size_t kMostRecords = std::size_t{2} * kVoicesPerBank * kMostBanks;
/// The longest journal: every bank with its saved contents, every voice different, elements.
inline constexpr std::size_t kMostBytes =
    kHeaderSize + kMostRecords * sizeof(VoiceRecord) + kMostBanks * (1 + 2 * kBankContentsSize) +
    2 * sizeof(DrumKit) + sizeof(VoiceFileHeader) + sizeof(ElementsHead) +
    sizeof(InternalElements) + kChecksumSize;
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
