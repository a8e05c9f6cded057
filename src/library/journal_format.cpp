/*
 * Turns a session into journal bytes and back. encodeJournal first numbers the distinct voices of
 * the banks in a RecordPool, then a Writer lays out the header, the pooled voices, the banks as
 * voice numbers, the drum kits and kept pieces, and a checksum over it all. decodeJournal checks
 * size, magic, checksum and version before readBody takes the fields in that same order through a
 * Reader. Writing and reading must therefore change together, field for field.
 */
#include "library/journal_format.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace zem {
namespace {

using namespace journal;

// Two bytes suffice for a voice number, as at most 2 * 128 * 20 = 5120 voices are pooled.
// kBankContentsSize counts on the same two bytes.
constexpr std::size_t kIndexSize = 2;

std::uint32_t checksumOf(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(crc32_z(0L, bytes.data(), bytes.size()));
}

class Writer {
 public:
  /// Room for the whole journal at once: a journal of full banks is most of a megabyte.
  explicit Writer(std::size_t size) { out_.reserve(size); }

  void bytes(std::span<const std::uint8_t> data) {
    out_.insert(out_.end(), data.begin(), data.end());
  }
  void text(std::string_view data) { out_.insert(out_.end(), data.begin(), data.end()); }
  // Low byte first: 300 in two bytes goes out as 44, then 1. Bytes of the value above the given
  // size are dropped.
  void number(std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
      out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t>& out() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

/// Reads from the front; every read past the end fails, and so does everything after it.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  // The result is a view into the bytes given to the constructor, not a copy. After one failure
  // even a read short enough to fit is refused.
  std::optional<std::span<const std::uint8_t>> take(std::size_t size) {
    if (failed_ || size > rest_.size()) {
      failed_ = true;
      return std::nullopt;
    }
    const auto taken = rest_.first(size);
    rest_ = rest_.subspan(size);
    return taken;
  }
  std::optional<std::uint64_t> number(std::size_t size) {
    const auto taken = take(size);
    if (!taken) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{(*taken)[i]} << (8 * i);
    return value;
  }
  template <std::size_t N>
  bool into(std::array<std::uint8_t, N>& target) {
    const auto taken = take(N);
    if (taken) std::copy(taken->begin(), taken->end(), target.begin());
    return taken.has_value();
  }
  bool atEnd() const { return !failed_ && rest_.empty(); }

 private:
  std::span<const std::uint8_t> rest_;
  bool failed_ = false;
};

/// Each distinct voice once, numbered in the order first met.
class RecordPool {
 public:
  RecordPool() { numbers_.reserve(kMostRecords); }

  // The map keys are views of the caller's records and records_ holds pointers to them, so the
  // voices must stay in place while the pool is in use. A new voice gets the count so far as its
  // number, which is also its index in records().
  std::uint16_t add(const VoiceRecord& record) {
    const std::string_view key(reinterpret_cast<const char*>(record.data()), record.size());
    const auto [entry, added] =
        numbers_.try_emplace(key, static_cast<std::uint16_t>(records_.size()));
    if (added) records_.push_back(&record);
    return entry->second;
  }
  const std::vector<const VoiceRecord*>& records() const { return records_; }

 private:
  std::unordered_map<std::string_view, std::uint16_t> numbers_;
  std::vector<const VoiceRecord*> records_;
};

using VoiceNumbers = std::array<std::uint16_t, kVoicesPerBank>;

VoiceNumbers numbersOf(RecordPool& pool, const BankVoices& voices) {
  VoiceNumbers numbers{};
  for (std::size_t v = 0; v < voices.size(); ++v) numbers[v] = pool.add(voices[v]);
  return numbers;
}

void writeBank(Writer& out, const BankState& state, const VoiceNumbers& numbers) {
  std::string name = state.fileName;
  // A shorter name is filled up with zero bytes and a longer one cut, because readBank takes
  // exactly 12 bytes.
  name.resize(kFileNameSize, '\0');
  out.text(name);
  for (std::uint16_t number : numbers) out.number(number, kIndexSize);
}

std::optional<BankState> readBank(Reader& in, const std::vector<VoiceRecord>& pool) {
  const auto name = in.take(kFileNameSize);
  if (!name) return std::nullopt;
  auto voices = std::make_shared<BankVoices>();
  for (VoiceRecord& voice : *voices) {
    const auto number = in.number(kIndexSize);
    // A number outside the pool fails the read instead of indexing past the end.
    if (!number || *number >= pool.size()) return std::nullopt;
    voice = pool[*number];
  }
  return BankState{std::move(voices), std::string(name->begin(), name->end())};
}

std::optional<SessionContents> readBody(Reader& in) {
  const auto count = in.number(2);
  const auto onShow = in.number(2);
  const auto flags = in.number(2);
  const auto lastChange = in.number(8);
  const auto records = in.number(4);
  // Reader failures stick, so a value in records, the last of the five read, proves that the four
  // before it were read too. The limit on records is tested before the pool is allocated, and
  // unknown flag bits are refused.
  if (!records || *count < 1 || *count > kMostBanks || *onShow >= *count ||
      (*flags & ~std::uint64_t{kElementsLoaded}) != 0 || *records > kMostRecords) {
    return std::nullopt;
  }
  std::vector<VoiceRecord> pool(*records);
  for (VoiceRecord& record : pool) {
    if (!in.into(record)) return std::nullopt;
  }
  SessionContents session{
      static_cast<std::int64_t>(*lastChange), static_cast<int>(*onShow), {}, {}};
  for (std::uint64_t b = 0; b < *count; ++b) {
    const auto bankFlags = in.number(1);
    if (!bankFlags || (*bankFlags & ~std::uint64_t{kBankSaved | kSavedContentsFollow}) != 0) {
      return std::nullopt;
    }
    auto contents = readBank(in, pool);
    if (!contents) return std::nullopt;
    // Unless separate saved contents follow, they equal the current ones and share the same
    // voices.
    std::optional<BankState> saved = contents;
    if ((*bankFlags & kSavedContentsFollow) != 0) saved = readBank(in, pool);
    if (!saved) return std::nullopt;
    session.banks.push_back(
        {std::move(*contents), (*bankFlags & kBankSaved) != 0, std::move(*saved)});
  }
  auto pieces = std::make_shared<FilePieces>();
  pieces->kept.elementsLoaded = (*flags & kElementsLoaded) != 0;
  // Leftover bytes fail as well: after the last piece the body must be used up exactly.
  if (!in.into(pieces->drumKits[0]) || !in.into(pieces->drumKits[1]) ||
      !in.into(pieces->kept.header) || !in.into(pieces->kept.elementsHead) ||
      (pieces->kept.elementsLoaded && !in.into(pieces->kept.elements)) || !in.atEnd()) {
    return std::nullopt;
  }
  session.pieces = std::move(pieces);
  return session;
}

}  // namespace

std::vector<std::uint8_t> encodeJournal(const SessionContents& session) {
  RecordPool pool;
  struct BankNumbers {
    VoiceNumbers contents;
    std::optional<VoiceNumbers> saved;
  };
  // All banks are numbered before anything is written, because the pooled voices stand ahead of
  // the banks in the journal.
  std::vector<BankNumbers> banks;
  for (const JournalBank& bank : session.banks) {
    BankNumbers numbers{numbersOf(pool, *bank.contents.voices), std::nullopt};
    // When only the file name differs, the voices get the numbers they already have, so the saved
    // contents cost just 12 + 256 = 268 bytes.
    if (!sameContents(bank.contents, bank.savedContents)) {
      numbers.saved = numbersOf(pool, *bank.savedContents.voices);
    }
    banks.push_back(numbers);
  }
  const FilePieces& pieces = *session.pieces;
  const auto savedBanks = static_cast<std::size_t>(
      std::count_if(banks.begin(), banks.end(), [](const BankNumbers& b) { return b.saved; }));
  Writer out(kHeaderSize + pool.records().size() * sizeof(VoiceRecord) +
             banks.size() * (1 + kBankContentsSize) + savedBanks * kBankContentsSize +
             sizeof(pieces.drumKits) + sizeof(pieces.kept.header) +
             sizeof(pieces.kept.elementsHead) +
             (pieces.kept.elementsLoaded ? sizeof(pieces.kept.elements) : 0) + kChecksumSize);
  out.text(kMagic);
  out.number(kVersion, 2);
  out.number(session.banks.size(), 2);
  out.number(static_cast<std::uint64_t>(session.bankOnShow), 2);
  out.number(pieces.kept.elementsLoaded ? kElementsLoaded : 0, 2);
  out.number(static_cast<std::uint64_t>(session.lastChange), 8);
  out.number(pool.records().size(), 4);
  for (const VoiceRecord* record : pool.records()) out.bytes(*record);
  for (std::size_t b = 0; b < banks.size(); ++b) {
    const JournalBank& bank = session.banks[b];
    out.number((bank.saved ? kBankSaved : 0) | (banks[b].saved ? kSavedContentsFollow : 0), 1);
    writeBank(out, bank.contents, banks[b].contents);
    if (banks[b].saved) writeBank(out, bank.savedContents, *banks[b].saved);
  }
  out.bytes(pieces.drumKits[0]);
  out.bytes(pieces.drumKits[1]);
  out.bytes(pieces.kept.header);
  out.bytes(pieces.kept.elementsHead);
  if (pieces.kept.elementsLoaded) out.bytes(pieces.kept.elements);
  // This must come last: the checksum covers every byte written so far, and decodeJournal computes
  // it over all but the final four.
  out.number(checksumOf(out.out()), kChecksumSize);
  return std::move(out.out());
}

JournalReading decodeJournal(std::span<const std::uint8_t> bytes) {
  // With at least a whole header present, the magic can be taken below without testing for
  // failure.
  if (bytes.size() < kHeaderSize + kChecksumSize) return JournalProblem::Damaged;
  const auto body = bytes.first(bytes.size() - kChecksumSize);
  Reader checksum(bytes.last(kChecksumSize));
  Reader in(body);
  const auto magic = in.take(kMagic.size());
  // The checksum is tested ahead of the version, so OtherVersion is reported only when the
  // checksum matches.
  if (!std::equal(magic->begin(), magic->end(), kMagic.begin(), kMagic.end()) ||
      checksum.number(kChecksumSize) != checksumOf(body)) {
    return JournalProblem::Damaged;
  }
  if (in.number(2) != kVersion) return JournalProblem::OtherVersion;
  std::optional<SessionContents> session = readBody(in);
  if (!session) return JournalProblem::Damaged;
  return std::move(*session);
}

}  // namespace zem
