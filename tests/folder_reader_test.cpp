/*
 * Checks how raw FAT directory entries become a list of files and folders with short and long
 * names. Tests build 32-byte entries, some of them damaged on purpose, feed them to a FolderReader
 * through add, and then take the finished list from it. The reader holds an unfinished long name
 * between entries and between calls to add, so the order of the bytes matters. A long name that is
 * not whole is dropped, while its short entry is still listed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "images/directory_entries.h"
#include "images/fat_layout.h"
#include "testing/fat_image_builder.h"

namespace zem {
namespace {

using fixtures::EntryBytes;
using Entries = std::vector<EntryBytes>;
using Names = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint8_t kArchive = 0x20;

// Cluster 2 and size 10 are fillers: the tests that use this entry compare names.
EntryBytes fileEntry(std::string_view shortName) {
  return fixtures::shortEntry(shortName, kArchive, 2, 10);
}

// The pieces of a long name, then its short entry.
Entries named(std::u16string_view longName, std::string_view shortName) {
  const EntryBytes main = fileEntry(shortName);
  // The pieces are made from the short entry because they carry a checksum of its name, which ties
  // the two together.
  Entries entries = fixtures::longNameEntries(longName, main);
  entries.push_back(main);
  return entries;
}

// The entries are joined into one run of bytes, as they lie in a folder, and given to the reader
// in a single call. The reader is spent once its list is taken.
std::vector<DirEntry> read(const Entries& entries) {
  std::vector<std::uint8_t> bytes;
  for (const EntryBytes& entry : entries) bytes.insert(bytes.end(), entry.begin(), entry.end());
  FolderReader reader;
  reader.add(bytes);
  return std::move(reader).take();
}

// An empty second name means that no long name was accepted for the entry.
Names namesOf(const std::vector<DirEntry>& entries) {
  Names names;
  for (const DirEntry& entry : entries) names.emplace_back(entry.shortName, entry.longName);
  return names;
}

// Deletion overwrites just the first byte. In a piece of a long name that byte is also its order
// number.
EntryBytes deleted(EntryBytes entry) {
  entry[0] = fat::entry::kDeleted;
  return entry;
}

// The entries are held as a function, so they are built when the test runs and not while static
// objects are being set up.
struct NameCase {
  const char* name;
  std::function<Entries()> entries;
  Names expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.name;
}

class LongNames : public testing::TestWithParam<NameCase> {};

TEST_P(LongNames, AreTakenOnlyWhenWhole) {
  EXPECT_EQ(namesOf(read(GetParam().entries())), GetParam().expected);
}

// A piece holds 13 units, so three hold 39 and the 40th needs a fourth. That leaves middle pieces
// to remove or swap.
const std::u16string kFortyUnits = u"Forty units of a name that needs 4 piece";

// Thirteen units fill a piece exactly, leaving no room for a terminator. The longest name, 255
// units, takes 20 pieces: 19 hold 247 and the last holds 8. In the refused cases the expected long
// name is empty.
const NameCase kNameCases[] = {
    {"Ascii",
     [] { return named(u"Strings and Pads.A1V", "STRING~1.A1V"); },
     {{"STRING~1.A1V", "Strings and Pads.A1V"}}},
    {"ThirteenUnitsWithoutTerminator",
     [] { return named(u"ABCDEFGHIJ.A1", "ABCDEF~1.A1"); },
     {{"ABCDEF~1.A1", "ABCDEFGHIJ.A1"}}},
    {"LongestName",
     [] { return named(std::u16string(255, u'x'), "XXXXXX~1"); },
     {{"XXXXXX~1", std::string(255, 'x')}}},
    {"Umlaut",
     [] { return named(u"\u00C4rger.a1v", "RGER~1.A1V"); },
     {{"RGER~1.A1V", "\xC3\x84rger.a1v"}}},
    {"SurrogatePair",
     [] { return named(u"Piano \U0001F3B9.a1v", "PIANO~1.A1V"); },
     {{"PIANO~1.A1V", "Piano \xF0\x9F\x8E\xB9.a1v"}}},
    {"LoneHighSurrogate",
     [] {
       // A high surrogate must be followed by a low one, and B is not one. The literal is split
       // because B is a hex digit and would otherwise be read as part of the escape.
       return named(
           u"A\xD83C"
           u"B",
           "AB~1");
     },
     {{"AB~1", ""}}},
    {"HighSurrogateLast", [] { return named(u"A\xD83C", "A~1"); }, {{"A~1", ""}}},
    {"LoneLowSurrogate",
     [] {
       // Here the low half comes with no high half before it.
       return named(
           u"A\xDF39"
           u"B",
           "AB~1");
     },
     {{"AB~1", ""}}},
    {"Slash", [] { return named(u"A/B.A1V", "AB~1.A1V"); }, {{"AB~1.A1V", ""}}},
    {"ControlCharacter",
     [] {
       // One control character spoils the whole name; it is not skipped or replaced.
       return named(
           u"A\x01"
           u"B.A1V",
           "AB~1.A1V");
     },
     {{"AB~1.A1V", ""}}},
    {"ChecksumOfAnotherName",
     [] {
       // The pieces are whole, but their checksum belongs to OTHER.A1V, so MINE.A1V must not take
       // their name.
       Entries entries = fixtures::longNameEntries(u"Other voice.a1v", fileEntry("OTHER.A1V"));
       entries.push_back(fileEntry("MINE.A1V"));
       return entries;
     },
     {{"MINE.A1V", ""}}},
    {"MissingMiddlePiece",
     [] {
       // Pieces are stored last first, 4, 3, 2, 1, so this removes piece 3.
       Entries entries = named(kFortyUnits, "FORTY~1");
       entries.erase(entries.begin() + 1);
       return entries;
     },
     {{"FORTY~1", ""}}},
    {"PiecesSwapped",
     [] {
       // The order becomes 4, 2, 3, 1: nothing is lost, but the count no longer falls by one.
       Entries entries = named(kFortyUnits, "FORTY~1");
       std::swap(entries[1], entries[2]);
       return entries;
     },
     {{"FORTY~1", ""}}},
    {"FirstPieceNotMarkedLast",
     [] {
       // The order number 4 stays and just the mark goes. Without it the piece cannot open a run.
       Entries entries = named(kFortyUnits, "FORTY~1");
       entries[0][0] &= static_cast<std::uint8_t>(~fat::long_name::kLastPiece);
       return entries;
     },
     {{"FORTY~1", ""}}},
    {"OrderBeyondTwenty",
     [] {
       // Twenty pieces are enough for 255 units, so 21 is the first order number out of range.
       Entries entries = named(u"Short", "SHORT~1");
       entries[0][0] = fat::long_name::kLastPiece | 21;
       return entries;
     },
     {{"SHORT~1", ""}}},
    {"PieceOfAnotherType",
     [] {
       // The short name has one piece, so its type byte alone decides.
       Entries entries = named(u"Typed name", "TYPEDN~1");
       entries[0][fat::long_name::kType.offset] = 1;
       return entries;
     },
     {{"TYPEDN~1", ""}}},
    {"DeletedEntryBetween",
     [] {
       Entries entries = named(u"Broken run.a1v", "BROKEN~1.A1V");
       // The deleted entry lies between the last piece and the short entry. It is not listed
       // itself, yet it ends the run.
       entries.insert(entries.end() - 1, deleted(fileEntry("GONE.A1V")));
       return entries;
     },
     {{"BROKEN~1.A1V", ""}}},
    {"DeletedPiece",
     [] {
       Entries entries = named(kFortyUnits, "FORTY~1");
       // Marking piece 3 as deleted breaks the run as surely as removing it.
       entries[1] = deleted(entries[1]);
       return entries;
     },
     {{"FORTY~1", ""}}},
    {"RunEndsAtItsShortEntry",
     [] {
       // A name is used up by the short entry it belongs to, so the next file starts with none.
       Entries entries = named(u"First voice.a1v", "FIRSTV~1.A1V");
       entries.push_back(fileEntry("SECOND.A1V"));
       return entries;
     },
     {{"FIRSTV~1.A1V", "First voice.a1v"}, {"SECOND.A1V", ""}}},
    {"NewRunReplacesAnOpenOne",
     [] {
       Entries entries = named(kFortyUnits, "FORTY~1");
       // Pieces 4 and 3 stay open when a new piece marked as last arrives, and the reader must
       // start afresh from that one.
       entries.resize(2);
       const Entries whole = named(u"Whole name.a1v", "WHOLEN~1.A1V");
       entries.insert(entries.end(), whole.begin(), whole.end());
       return entries;
     },
     {{"WHOLEN~1.A1V", "Whole name.a1v"}}},
    {"LabelTakesThePieces",
     [] {
       // The label stands where the short entry was. It is not listed, but the pieces end with it
       // and do not pass to AFTER.A1V.
       Entries entries = named(u"Label name", "LABELN~1");
       entries.back() = fixtures::shortEntry("W7 VOICES", fat::entry::kVolumeLabel, 0, 0);
       entries.push_back(fileEntry("AFTER.A1V"));
       return entries;
     },
     {{"AFTER.A1V", ""}}},
};

// The case names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Pieces, LongNames, testing::ValuesIn(kNameCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ShortNames, FollowTheCaseBitsAndTheEscapedFirstByte) {
  // The stored name stays in capitals; the bits tell the reader which half to show in small
  // letters.
  const auto withCase = [](std::string_view name, std::uint8_t bits) {
    EntryBytes entry = fileEntry(name);
    entry[fat::entry::kCaseBits.offset] = bits;
    return entry;
  };
  // The X is a placeholder for the byte written next. A first byte of E5 would mark the entry as
  // deleted, so a name that really begins with E5 is stored with a substitute, which the reader
  // turns back.
  EntryBytes escaped = fileEntry("XBC.A1V");
  escaped[0] = fat::entry::kEscapedE5;
  const Entries entries = {
      withCase("README.TXT", fat::entry::kLowerCaseName),
      withCase("README.TXT", fat::entry::kLowerCaseExtension),
      withCase("README.TXT", fat::entry::kLowerCaseName | fat::entry::kLowerCaseExtension),
      withCase("NO_EXT", 0),
      escaped,
  };
  const Names expected = {{"readme.TXT", ""},
                          {"README.txt", ""},
                          {"readme.txt", ""},
                          {"NO_EXT", ""},
                          {"\xE5"
                           "BC.A1V",
                           ""}};
  EXPECT_EQ(namesOf(read(entries)), expected);
}

TEST(ShortNames, LeaveOutWhatIsNoFileOrFolder) {
  // A hidden file is still listed. Cluster 3 and size 7 differ, so mixing up the two fields would
  // show.
  const EntryBytes hidden = fixtures::shortEntry("HIDDEN.A1V", fat::entry::kHidden, 3, 7);
  const Entries entries = {
      fixtures::shortEntry(".", fat::entry::kFolder, 5, 0),
      fixtures::shortEntry("..", fat::entry::kFolder, 0, 0),
      fixtures::shortEntry("W7 DISK", fat::entry::kVolumeLabel, 0, 0),
      deleted(fileEntry("GONE.A1V")),
      hidden,
      fixtures::shortEntry("SUB", fat::entry::kFolder, 9, 0),
  };
  const std::vector<DirEntry> listed = read(entries);
  // Of the six entries the dot entries, the label and the deleted file drop out, and the other two
  // keep their order.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].shortName, "HIDDEN.A1V");
  EXPECT_EQ(listed[0].attributes, fat::entry::kHidden);
  EXPECT_EQ(listed[0].firstCluster, 3u);
  EXPECT_EQ(listed[0].size, 7u);
  EXPECT_FALSE(listed[0].isFolder());
  EXPECT_TRUE(listed[1].isFolder());
  EXPECT_EQ(listed[1].firstCluster, 9u);
}

TEST(ShortNames, NothingCountsAfterTheEndMark) {
  std::vector<std::uint8_t> bytes;
  // The empty entry is all zeros, and a zero first byte marks the end of the folder.
  for (const EntryBytes& entry : {fileEntry("FIRST.A1V"), EntryBytes{}, fileEntry("AFTER.A1V")}) {
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  FolderReader reader;
  // The false tells the caller that the end mark was met and no further clusters need be read.
  EXPECT_FALSE(reader.add(bytes));
  EXPECT_EQ(namesOf(std::move(reader).take()), (Names{{"FIRST.A1V", ""}}));
  // A run of pieces carried across two clusters still names its entry.
  const Entries split = named(kFortyUnits, "FORTY~1");
  FolderReader across;
  // Each entry goes in by its own call, so the run is cut at every possible place. The true asks
  // for more, since no end mark has come.
  for (const EntryBytes& entry : split) EXPECT_TRUE(across.add(entry));
  EXPECT_EQ(namesOf(std::move(across).take()),
            (Names{{"FORTY~1", "Forty units of a name that needs 4 piece"}}));
}

}  // namespace
}  // namespace zem
