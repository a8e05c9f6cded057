/*
 * Checks the store of voice banks and the 256-byte voice records it holds. A replaceable allocator
 * lets the tests set how much memory seems to fit, and so how many banks a store gets. The user
 * banks run from 0 to the top bank, with the scratch bank right after them in a store of full
 * size. The record tests then separate the name, the category and the sound bytes, since comparing
 * and blanking voices treat these differently.
 */
#include "library/bank_store.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "text/text_forms.h"

namespace zem {
namespace {

// An allocator that fits at most a given number of banks.
BankStore::Allocate fitting(std::size_t banks) {
  // The limit is captured by value because the returned function outlives this call.
  return [banks](std::size_t wanted) {
    if (wanted > banks) throw std::bad_alloc();
    return std::vector<std::array<VoiceRecord, kVoicesPerBank>>(wanted);
  };
}

TEST(BankStore, SizingSettlesOneBankBelowTheLargestThatFits) {
  // The top bank is the number of banks that fit less three, up to 19: 21 give 18 and 3 give 0.
  // With 2 not even bank 0 is left, and the failure reaches the caller.
  EXPECT_EQ(BankStore::createStore().topBank(), 19);
  EXPECT_EQ(BankStore::createStore(fitting(22)).topBank(), 19);
  EXPECT_EQ(BankStore::createStore(fitting(21)).topBank(), 18);
  EXPECT_EQ(BankStore::createStore(fitting(3)).topBank(), 0);
  EXPECT_THROW(BankStore::createStore(fitting(2)), std::bad_alloc);
}

TEST(BankStore, NewStoreIsZeroAndSaved) {
  BankStore store = BankStore::createStore();
  EXPECT_EQ(store.scratchBank(), 20);
  // Banks count from 0 but voices from 1, so 128 is the last voice of a bank.
  EXPECT_EQ(store.voice(20, 128), VoiceRecord{});
  // A new name is twelve zero bytes, not blanks; the explicit length keeps them in the string.
  EXPECT_EQ(store.fileName(0), std::string(12, '\0'));
  EXPECT_FALSE(store.anyBankUnsaved());
  for (int b = 0; b <= store.topBank(); ++b) EXPECT_EQ(store.savedFlag(b), true);
}

TEST(BankStore, FillBlankBanksMakesTheBlankVoiceFromBankZero) {
  BankStore store = BankStore::createStore();
  VoiceRecord& first = store.voice(0, 1);
  // As 7 is odd, the 256 bytes all differ, so sound bytes copied from a wrong offset would show.
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7 + 1);
  // A copy, since first refers into the store and would follow a change made by the fill.
  const VoiceRecord bank0Voice1 = first;
  store.voice(store.scratchBank(), 5)[0] = 99;
  store.fillBlankBanks();

  const VoiceRecord& last = store.voice(store.topBank(), 128);
  EXPECT_EQ(voiceName(last), "----------");
  EXPECT_EQ(voiceCategory(last), 0);
  // The blank voice takes its own name and category, and the sound bytes from index 11 on come
  // from voice 1 of bank 0.
  EXPECT_TRUE(std::equal(last.begin() + 11, last.end(), bank0Voice1.begin() + 11));
  EXPECT_EQ(store.voice(1, 1), last);
  EXPECT_EQ(store.voice(0, 1), bank0Voice1) << "bank 0 is not changed";
  EXPECT_EQ(store.voice(store.scratchBank(), 5)[0], 99) << "the scratch bank is not filled";
}

TEST(BankStore, BlankVoiceOfAnUnloadedBankZeroIsHyphensAndZeros) {
  BankStore store = BankStore::createStore();
  store.fillBlankBanks();
  VoiceRecord expected{};
  std::fill_n(expected.begin(), 10, '-');
  EXPECT_EQ(store.voice(7, 64), expected);
}

TEST(BankStore, UnsavedCheckCoversUserBanksOnly) {
  BankStore store = BankStore::createStore();
  // Bank 19 is the top user bank, the last one the check has to reach.
  store.markChanged(19);
  EXPECT_TRUE(store.anyBankUnsaved());
  store.markSaved(19);
  EXPECT_FALSE(store.anyBankUnsaved());
  store.voice(store.scratchBank(), 1)[0] = 1;
  EXPECT_FALSE(store.anyBankUnsaved());
}

TEST(BankStore, AllVoicesOfABankAreItsNumberedVoices) {
  BankStore store = BankStore::createStore(fitting(5));
  for (int b = 0; b <= store.scratchBank(); ++b) {
    // The first and last byte of each bank carry values made from its number, and all banks are
    // written before one is read, so banks that overlap would show.
    BankVoices voices{};
    voices[0][0] = static_cast<std::uint8_t>(b + 1);
    voices[127][255] = static_cast<std::uint8_t>(b + 10);
    store.setVoices(b, voices);
  }
  for (int b = 0; b <= store.scratchBank(); ++b) {
    EXPECT_EQ(store.voice(b, 1)[0], b + 1);
    EXPECT_EQ(store.voice(b, 128)[255], b + 10);
    // Equal addresses show that both calls reach the same stored voice and not a copy.
    EXPECT_EQ(&store.voices(b)[4], &store.voice(b, 5));
  }
  EXPECT_THROW(store.voices(store.scratchBank() + 1), std::out_of_range);
  EXPECT_THROW(store.setVoices(-1, BankVoices{}), std::out_of_range);
}

TEST(BankStore, FileNamesArePaddedAndCut) {
  BankStore store = BankStore::createStore();
  store.setFileName(3, "MYBANK.A1V");
  EXPECT_EQ(store.fileName(3), "MYBANK.A1V  ");
  store.setFileName(3, "A_VERY_LONG_NAME.A1V");
  EXPECT_EQ(store.fileName(3), "A_VERY_LONG_");
}

TEST(VoiceRecord, NamesArePaddedCutAndLeaveTheRestAlone) {
  VoiceRecord record{};
  // The filler shows a name that writes too far: index 10 is the category, right behind the ten
  // name bytes.
  record.fill(0xAB);
  const std::pair<const char*, const char*> cases[] = {
      {"Bass1", "Bass1     "}, {"Grand Piano 1!", "Grand Pian"}, {"", "          "}};
  for (auto [typed, stored] : cases) {
    setVoiceName(record, typed);
    EXPECT_EQ(voiceName(record), stored);
    EXPECT_EQ(record[10], 0xAB);
    EXPECT_EQ(record[255], 0xAB);
  }
}

TEST(VoiceRecord, CategoryCodes) {
  EXPECT_EQ(categoryCode(0), "--");
  EXPECT_EQ(categoryCode(1), "Pf");
  EXPECT_EQ(categoryCode(13), "Fx");
  EXPECT_EQ(categoryCode(20), "Co");
  EXPECT_EQ(categoryCode(21), "??");
  EXPECT_EQ(categoryCode(255), "??");
}

TEST(VoiceRecord, SameVoiceComparesAllBytes) {
  VoiceRecord a{};
  VoiceRecord b{};
  EXPECT_TRUE(sameVoice(a, b));
  setVoiceName(b, "other");
  EXPECT_FALSE(sameVoice(a, b));
  b = a;
  // Only the last byte differs now, so a comparison that stops early would fail here.
  b[255] = 1;
  EXPECT_FALSE(sameVoice(a, b));
}

TEST(VoiceRecord, SameSoundLooksPastNameAndCategoryOnly) {
  VoiceRecord a{};
  a.fill(0x11);
  VoiceRecord b = a;
  setVoiceName(b, "other");
  setVoiceCategory(b, 7);
  EXPECT_TRUE(sameSound(a, b));
  for (std::size_t byte : {std::size_t{11}, std::size_t{128}, std::size_t{255}}) {
    VoiceRecord c = a;
    // Flipping one bit makes the byte differ whatever it held.
    c[byte] ^= 1;
    EXPECT_FALSE(sameSound(a, c)) << byte;
  }
}

TEST(VoiceRecord, SoundDifferenceCountsOnlyTheSoundBytes) {
  VoiceRecord a{};
  VoiceRecord b = a;
  setVoiceName(b, "renamed");
  setVoiceCategory(b, 3);
  EXPECT_EQ(soundDifference(a, b), 0);
  b[11] = 1;   // byte 12, the first sound byte
  b[255] = 9;  // byte 256, the last
  b[100] = 7;
  EXPECT_EQ(soundDifference(a, b), 3);
  // Against the zeros of a, each of the 245 bytes from index 11 to 255 now counts, but not the 11
  // before them.
  b.fill(0xFF);
  EXPECT_EQ(soundDifference(a, b), kSoundLength);
}

TEST(VoiceRecord, FileNameFromPathKeepsTheLastTwelveInUpperCase) {
  // The cut goes by length, not at a separator: the name and its backslash make 11 characters, so
  // the S before them stays.
  EXPECT_EQ(fileNameFromPath("C:\\W5FILES\\MYFILE.A1V"), "S\\MYFILE.A1V");
  EXPECT_EQ(fileNameFromPath("song.a1v"), "SONG.A1V");
}

}  // namespace
}  // namespace zem
