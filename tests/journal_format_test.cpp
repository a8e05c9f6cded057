/*
 * Checks the bytes of the session journal in both directions: a librarian becomes a
 * SessionContents, is encoded, decoded and restored, and must come out equal. The other half feeds
 * decodeJournal damaged input and expects a JournalProblem in place of a session. Plain damage is
 * caught by the checksum; to reach the checks behind it, resealed changes the body and computes a
 * matching checksum. The offsets used in the tests are positions in the encoded bytes, so a change
 * of layout has to be followed here.
 */
#include "library/journal_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "library/librarian.h"
#include "support/voice_fixture.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kLastChange = 1798639500;  // 2026-12-30 14:05 UTC

// A librarian whose every part a journal keeps differs from a new one's: distinct voices, a
// renamed bank that is unsaved, one written under a new name, kits and elements.
Librarian sampleLibrarian(bool withElements) {
  Librarian librarian(BankStore::createStore());
  test::fillDistinctVoices(librarian.store);
  fixtures::fillPattern(librarian.drumKits[1], 3);
  fixtures::fillPattern(librarian.kept.header, 4);
  fixtures::fillPattern(librarian.kept.elementsHead, 5);
  if (withElements) {
    fixtures::fillPattern(librarian.kept.elements, 6);
    librarian.kept.elementsLoaded = true;
  }
  // The history starts before the command, so the rename counts as one undoable step. That gives
  // the restoring test something to lose: the restored librarian must have no undo steps.
  librarian.history.start(librarian);
  librarian.history.beginCommand("Change Name");
  // Banks count from 0 and voices from 1, so this voice is at index 8 of the bank's voices.
  setVoiceName(librarian.store.voice(3, 9), "Renamed");
  librarian.store.markChanged(3);
  librarian.store.setFileName(11, "WRITTEN.A1V");
  librarian.currentBank = 3;
  librarian.history.endCommand(librarian);
  return librarian;
}

SessionContents sample(bool withElements = true) {
  return sessionOf(sampleLibrarian(withElements), kLastChange);
}

// Current and saved contents are compared separately, since they differ in the renamed bank. The
// ASSERT on the sizes leaves only this helper, which keeps the loop from indexing past the shorter
// list.
void expectSameSession(const SessionContents& a, const SessionContents& b) {
  EXPECT_EQ(a.lastChange, b.lastChange);
  EXPECT_EQ(a.bankOnShow, b.bankOnShow);
  ASSERT_EQ(a.banks.size(), b.banks.size());
  for (std::size_t i = 0; i < a.banks.size(); ++i) {
    EXPECT_TRUE(sameContents(a.banks[i].contents, b.banks[i].contents)) << "bank " << i;
    EXPECT_TRUE(sameContents(a.banks[i].savedContents, b.banks[i].savedContents)) << "bank " << i;
    EXPECT_EQ(a.banks[i].saved, b.banks[i].saved) << "bank " << i;
  }
  EXPECT_EQ(*a.pieces, *b.pieces);
}

// The journal with its checksum made anew after a change, as a sound file of that shape would
// carry it.
Bytes resealed(Bytes bytes, const std::function<void(Bytes&)>& change) {
  // The old checksum goes first, so change sees the body alone: a case that drops the last byte
  // shortens the contents, not the checksum. The CRC-32 is appended low byte first, so 0x12345678
  // is stored as 78 56 34 12. The bytes are a copy, which lets a test reseal one journal many
  // times.
  bytes.resize(bytes.size() - journal::kChecksumSize);
  change(bytes);
  const auto crc = static_cast<std::uint32_t>(crc32_z(0L, bytes.data(), bytes.size()));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return bytes;
}

// An empty result means that the bytes were decoded into a session.
std::optional<JournalProblem> problemOf(const Bytes& bytes) {
  const JournalReading reading = decodeJournal(bytes);
  if (const auto* problem = std::get_if<JournalProblem>(&reading)) return *problem;
  return std::nullopt;
}

TEST(JournalFormat, RoundTripKeepsEverything) {
  for (const bool withElements : {false, true}) {
    const SessionContents session = sample(withElements);
    const Bytes bytes = encodeJournal(session);
    const JournalReading reading = decodeJournal(bytes);
    ASSERT_TRUE(std::holds_alternative<SessionContents>(reading));
    expectSameSession(std::get<SessionContents>(reading), session);
    // Encoding the decoded session must give the very same bytes, which shows up anything that
    // decoding lost or reordered even if the comparison above overlooks it.
    EXPECT_EQ(encodeJournal(std::get<SessionContents>(reading)), bytes) << "one way to write it";
  }
}

TEST(JournalFormat, HeaderAsDocumented) {
  const Bytes bytes = encodeJournal(sample());
  // Reads a number stored low byte first: bytes 14 00 at offset 10 give 0x14 + (0 << 8) = 20.
  const auto number = [&bytes](std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
    return value;
  };
  // The length is given so that all eight bytes, the closing 0x1a among them, are compared.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("ZEMBSES\x1a", 8));
  EXPECT_EQ(number(8, 2), 1u) << "version";
  EXPECT_EQ(number(10, 2), 20u) << "banks";
  EXPECT_EQ(number(12, 2), 3u) << "bank on show";
  EXPECT_EQ(number(14, 2), 1u) << "elements loaded";
  EXPECT_EQ(number(16, 8), static_cast<std::uint64_t>(kLastChange));
  // Every voice once, the renamed one also as it was: that bank's saved contents are kept.
  EXPECT_EQ(number(24, 4), 20u * 128 + 1);
}

TEST(JournalFormat, EachVoiceIsKeptOnceSoBlankBanksCostAlmostNothing) {
  Librarian librarian(BankStore::createStore());
  librarian.store.fillBlankBanks();
  librarian.history.start(librarian);
  const Bytes bytes = encodeJournal(sessionOf(librarian, kLastChange));
  // Stored one by one, 2560 voices of 256 bytes would take 655360 bytes, far above this limit.
  EXPECT_LT(bytes.size(), 8 * 1024u);
}

TEST(JournalFormat, EveryTruncationAndEveryFlippedByteIsRefused) {
  // Blank banks keep the journal small enough to try every length and every byte.
  Librarian librarian(BankStore::createStore());
  librarian.history.start(librarian);
  const Bytes bytes = encodeJournal(sessionOf(librarian, kLastChange));
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    // ASSERT stops at the first length that fails, where EXPECT could print a message for each
    // one.
    ASSERT_EQ(problemOf(cut), JournalProblem::Damaged) << "cut to " << size;
  }
  Bytes longer = bytes;
  longer.push_back(0);
  EXPECT_EQ(problemOf(longer), JournalProblem::Damaged);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    Bytes flipped = bytes;
    // Flipping a bit in byte 8 changes the version from 1 to 17, yet the answer must be Damaged:
    // the checksum is judged before the version. Only a journal with a right checksum may be
    // called another version.
    flipped[at] ^= 0x10;
    ASSERT_EQ(problemOf(flipped), JournalProblem::Damaged) << "byte " << at;
  }
}

TEST(JournalFormat, AnotherVersionIsToldApart) {
  const Bytes bytes = encodeJournal(sample());
  // Bytes 8 and 9 form the version, low byte first: the first case makes it 2, the second 0x0101 =
  // 257, so both bytes must be looked at.
  EXPECT_EQ(problemOf(resealed(bytes, [](Bytes& b) { b[8] = 2; })), JournalProblem::OtherVersion);
  EXPECT_EQ(problemOf(resealed(bytes, [](Bytes& b) { b[9] = 1; })), JournalProblem::OtherVersion);
}

// Journals with a right checksum whose contents do not add up, as a program with a fault
// could write them.
TEST(JournalFormat, SoundChecksumOverContentsThatDoNotAddUpIsDamaged) {
  // Encoded without elements, so that the last case can claim them in the header while none
  // follow.
  const Bytes bytes = encodeJournal(sample(false));
  const std::size_t pool = journal::kHeaderSize;
  // The bank records start after the header and the pool of 2561 voices of 256 bytes each. In a
  // record, byte 0 holds the flags and the voice numbers begin at byte 13.
  const std::size_t firstBank = pool + (std::size_t{20} * 128 + 1) * 256;
  // Each change breaks one rule. The voice count is 2561, or 0x0A01, so writing 0x40 to byte 25
  // makes it 0x4001 = 16385, more than 20 banks could hold even with saved contents for each. The
  // voice number case sets the high byte of a bank's first number, which puts it far past the
  // pool.
  const std::pair<const char*, std::function<void(Bytes&)>> cases[] = {
      {"no banks", [](Bytes& b) { b[10] = 0; }},
      {"21 banks", [](Bytes& b) { b[10] = 21; }},
      {"bank on show past the last", [](Bytes& b) { b[12] = 20; }},
      {"unknown header flag", [](Bytes& b) { b[14] = 2; }},
      {"more voices than banks can hold", [](Bytes& b) { b[25] = 0x40; }},
      {"a voice number past the pool", [=](Bytes& b) { b[firstBank + 13 + 1] = 0xff; }},
      {"unknown bank flag", [=](Bytes& b) { b[firstBank] = 4; }},
      {"saved contents said to follow", [=](Bytes& b) { b[firstBank] = 3; }},
      {"a piece missing", [](Bytes& b) { b.resize(b.size() - 1); }},
      {"a byte too many", [](Bytes& b) { b.push_back(0); }},
      {"elements said to follow", [](Bytes& b) { b[14] = 1; }},
  };
  for (const auto& [what, change] : cases) {
    EXPECT_EQ(problemOf(resealed(bytes, change)), JournalProblem::Damaged) << what;
  }
}

TEST(JournalFormat, RestoringPutsTheLibrarianBackAndStartsTheHistoryThere) {
  const Librarian original = sampleLibrarian(true);
  const SessionContents session = sessionOf(original, kLastChange);
  Librarian restored(BankStore::createStore());
  // Goes through the encoded bytes rather than the session at hand, so what the journal fails to
  // carry would be missing here.
  restoreSession(restored, std::get<SessionContents>(decodeJournal(encodeJournal(session))));
  EXPECT_EQ(test::allVoices(restored.store), test::allVoices(original.store));
  for (int b = 0; b <= 19; ++b) {
    EXPECT_EQ(restored.store.fileName(b), original.store.fileName(b));
    EXPECT_EQ(restored.store.savedFlag(b), original.store.savedFlag(b));
  }
  EXPECT_EQ(restored.currentBank, 3);
  EXPECT_EQ(restored.drumKits, original.drumKits);
  EXPECT_EQ(restored.kept, original.kept);
  EXPECT_EQ(restored.history.undoSteps(), 0u);
  // Renamed back, the bank holds its saved contents again, which the journal brought along.
  restored.history.beginCommand("Change Name");
  // Takes the old name from the saved contents, index 8 for voice 9. Undo and redo then pass
  // through the renamed state and back, and bank 3 must count as saved although this librarian
  // never saved it.
  setVoiceName(restored.store.voice(3, 9), voiceName(session.banks[3].savedContents.voices->at(8)));
  restored.history.endCommand(restored);
  restored.history.undo(restored);
  restored.history.redo(restored);
  EXPECT_TRUE(restored.store.savedFlag(3));
}

}  // namespace
}  // namespace zem
