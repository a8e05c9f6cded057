/*
 * Checks how terminal input bytes become keys, with time passed in as a number so that no test has
 * to wait. Most tests are tables of cases run by check, which feeds the bytes at their times,
 * takes the keys that are ready, then lets the delay expire and takes the rest. A key that is
 * complete must come at once; only a start that could still grow, such as a lone Esc, waits for
 * the delay. Characters come out as code page 437 bytes, so e acute is 0x82 whichever way it was
 * sent.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zem {

// GoogleTest looks for this name to print a key, by argument-dependent lookup: in zem, static to
// keep it to this file.
static void PrintTo(const Key& key, std::ostream* out) {  // NOLINT(readability-identifier-naming)
  constexpr const char* kKinds[] = {"Char", "Enter", "Backspace", "Interrupt", "Escape", "Other"};
  *out << kKinds[static_cast<int>(key.kind)];
  if (key.kind == Key::Kind::Char) *out << "(" << static_cast<int>(key.ch) << ")";
}

namespace {

// The named keys carry 0 as their character; a default Key stands for Other.
const Key kEnter{Key::Kind::Enter, 0};
const Key kBackspace{Key::Kind::Backspace, 0};
const Key kInterrupt{Key::Kind::Interrupt, 0};
const Key kEscape{Key::Kind::Escape, 0};
const Key kOther{};

Key ch(std::uint8_t c) {
  return Key::character(c);
}

constexpr double kDelay = KeyDecoder::kKeyDelay;

// Bytes that arrive together at one moment.
struct Arrival {
  // All of these bytes share one time, so a sequence in a single arrival is never cut by the
  // delay.
  std::string bytes;
  double at = 0;
};

struct Case {
  const char* what;
  std::vector<Arrival> arrivals;
  // Keys that need no waiting belong in keys and the others in afterDelay; a key in the wrong list
  // fails the case even if it is the right key.
  std::vector<Key> keys;             // the keys once everything has arrived
  std::vector<Key> afterDelay = {};  // and those the delay then decides
  InputCharset charset = InputCharset::Utf8;
};

std::vector<Key> takeAll(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.take()) keys.push_back(*key);
  return keys;
}

void feed(KeyDecoder& decoder, std::string_view bytes, double at) {
  decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, at);
}

// Arrivals have to be in order of time, as the last one is taken as the moment from which the
// delay runs. In the end no deadline may be left, whether or not the case had anything to wait
// for.
void check(const Case& c) {
  SCOPED_TRACE(c.what);
  KeyDecoder decoder(c.charset);
  double last = 0;
  for (const Arrival& arrival : c.arrivals) {
    feed(decoder, arrival.bytes, arrival.at);
    last = arrival.at;
  }
  EXPECT_EQ(takeAll(decoder), c.keys);
  // Just short of the delay nothing is decided yet.
  decoder.expire(last + kDelay * 0.9);
  EXPECT_EQ(takeAll(decoder), std::vector<Key>{});
  // The delay counts as over at exactly this moment, not only after it.
  decoder.expire(last + kDelay);
  EXPECT_EQ(takeAll(decoder), c.afterDelay);
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// CR gives Enter without waiting for a possible LF; an LF that follows closely is then swallowed.
// So CR LF CR LF gives two Enters, while LF CR also gives two, since only the order CR LF is
// joined. The control key case states its length because a plain literal would end at the zero
// byte.
TEST(KeyDecoderTest, KeysThatTypeOrEdit) {
  const Case cases[] = {
      {"letters, digits and signs",
       {{"aZ9 ,."}},
       {ch('a'), ch('Z'), ch('9'), ch(' '), ch(','), ch('.')}},
      {"Enter as CR", {{"\r"}}, {kEnter}},
      {"Enter as LF", {{"\n"}}, {kEnter}},
      {"CR LF together is one Enter", {{"a\r\nb"}}, {ch('a'), kEnter, ch('b')}},
      {"pasted DOS lines", {{"x\r\n\r\ny"}}, {ch('x'), kEnter, kEnter, ch('y')}},
      {"LF long after a CR is Enter again", {{"\r", 0}, {"\n", 1}}, {kEnter, kEnter}},
      {"CR CR is two", {{"\r\r"}}, {kEnter, kEnter}},
      {"LF LF is two", {{"\n\n"}}, {kEnter, kEnter}},
      {"LF CR is two", {{"\n\r"}}, {kEnter, kEnter}},
      {"Backspace as DEL", {{"\x7f"}}, {kBackspace}},
      {"Backspace as BS", {{"\b"}}, {kBackspace}},
      {"Tab is a character", {{"\t"}}, {ch('\t')}},
      {"Ctrl-C", {{"\x03"}}, {kInterrupt}},
      {"other control keys type nothing",
       {{std::string("\x01\x1a\x00", 3)}},
       {kOther, kOther, kOther}},
  };
  for (const Case& c : cases) check(c);
}

// Esc may start a sequence, so it waits until a next byte or the delay settles it. In Esc Esc the
// second byte settles the first and then waits itself. Esc followed by [ or O alone is given back
// as two typed keys when it is cut short, so nothing typed is lost. The late [ arrives at exactly
// the delay, which is already too late to join.
TEST(KeyDecoderTest, EscapeAloneOrBeforeAnotherKey) {
  const Case cases[] = {
      {"a lone Esc is decided by the delay", {{"\x1b"}}, {}, {kEscape}},
      {"Esc then a letter keeps the letter", {{"\x1bW"}}, {kEscape, ch('W')}},
      {"Esc Esc", {{"\x1b\x1b"}}, {kEscape}, {kEscape}},
      {"Esc then Ctrl-C", {{"\x1b\x03"}}, {kEscape, kInterrupt}},
      {"Esc then Enter", {{"\x1b\r"}}, {kEscape, kEnter}},
      {"Esc then a UTF-8 character", {{"\x1b\xc3\xa9"}}, {kEscape, ch(0x82)}},
      {"a [ too late for a sequence", {{"\x1b", 0}, {"[A", kDelay}}, {kEscape, ch('['), ch('A')}},
      {"Esc [ cut by the delay", {{"\x1b["}}, {}, {kEscape, ch('[')}},
      {"Esc O cut by the delay", {{"\x1bO"}}, {}, {kEscape, ch('O')}},
      {"Esc [ cut by Enter", {{"\x1b[\r"}}, {kEscape, ch('['), kEnter}},
  };
  for (const Case& c : cases) check(c);
}

// A whole sequence gives one Other, so none of its bytes turn up as typed letters. Once a byte
// such as 1 follows Esc [, a cut sequence also gives one Other instead of its characters, and the
// key that cut it still comes through.
TEST(KeyDecoderTest, SequencesOfKeysThatTypeNothing) {
  const Case cases[] = {
      {"cursor keys", {{"\x1b[A\x1b[D"}}, {kOther, kOther}},
      {"cursor keys in application mode", {{"\x1bOA"}}, {kOther}},
      {"Delete, then a letter", {{"\x1b[3~x"}}, {kOther, ch('x')}},
      {"F5", {{"\x1b[15~"}}, {kOther}},
      {"Ctrl-Right", {{"\x1b[1;5C"}}, {kOther}},
      {"F1", {{"\x1bOP"}}, {kOther}},
      {"an intermediate byte", {{"\x1b[ q"}}, {kOther}},
      {"a sequence cut by the delay", {{"\x1b[1;"}}, {}, {kOther}},
      {"a sequence in pieces within the delay", {{"\x1b[1", 0}, {"5~", kDelay / 2}}, {kOther}},
      {"a sequence cut by Ctrl-C", {{"\x1b[1\x03"}}, {kOther, kInterrupt}},
      {"a sequence cut by Esc", {{"\x1b[2\x1b[B"}}, {kOther, kOther}},
      {"a sequence cut by a character", {{"\x1b[2\xc3\xa9"}}, {kOther, ch(0x82)}},
  };
  for (const Case& c : cases) check(c);
}

// Apart from X for =, these letters are the labels plus 0x40: p is 0x70 and gives 0x30, the digit
// 0, and M is 0x4D and gives 0x0D, Enter. P is no such key, as ESC O P is F1 and types nothing.
TEST(KeyDecoderTest, ApplicationKeypadTypesWhatItIsLabelled) {
  const Case cases[] = {
      {"digits", {{"\x1bOp\x1bOq\x1bOy"}}, {ch('0'), ch('1'), ch('9')}},
      {"signs",
       {{"\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX"}},
       {ch('*'), ch('+'), ch(','), ch('-'), ch('.'), ch('/'), ch('=')}},
      {"Enter", {{"\x1bOM"}}, {kEnter}},
  };
  for (const Case& c : cases) check(c);
}

TEST(KeyDecoderTest, Utf8Characters) {
  // E2 96 91 decodes to U+2591, a shade block at 0xB0 in code page 437. In the split case the last
  // byte comes a full delay after the first but only half a delay after the second, and it is the
  // last byte that counts. Where a or b follows a hex escape, the literal is split, since the
  // compiler would otherwise read the letter as another hex digit.
  const Case cases[] = {
      {"two bytes", {{"\xc3\xa9\xc3\xbc\xc2\xbd"}}, {ch(0x82), ch(0x81), ch(0xAB)}},
      {"three bytes", {{"\xe2\x96\x91\xe2\x95\x90"}}, {ch(0xB0), ch(0xCD)}},
      {"in pieces within the delay",
       {{"\xe2", 0}, {"\x96", kDelay / 2}, {"\x91", kDelay}},
       {ch(0xB0)}},
      {"a character code page 437 lacks",
       {{"\xe2\x82\xac"
         "a"}},
       {ch('a')}},
      {"four bytes",
       {{"\xf0\x9f\x98\x80"
         "a"}},
       {ch('a')}},
  };
  for (const Case& c : cases) check(c);
}

// A byte that breaks off a character must be judged afresh, not thrown away with it: C3 then a
// gives a. The refused forms have the right shape but a forbidden value: C0 AF and E0 80 AF both
// spell 0x2F, the slash, in too many bytes, ED A0 80 is U+D800 and F4 90 80 80 is U+110000. A lead
// byte left alone gives no key even after the delay.
TEST(KeyDecoderTest, BytesOfNoCharacterAreDroppedAndTheNextKeyComesAtOnce) {
  const Case cases[] = {
      {"0xFF",
       {{"\xff"
         "a\r"}},
       {ch('a'), kEnter}},
      {"Latin-1 e acute",
       {{"\xe9"
         "a"}},
       {ch('a')}},
      {"a lead byte before a letter",
       {{"\xc3"
         "a"}},
       {ch('a')}},
      {"a lead byte before Ctrl-C", {{"\xc3\x03"}}, {kInterrupt}},
      {"a lead byte before Enter", {{"\xe2\x96\r"}}, {kEnter}},
      {"a lead byte before Esc", {{"\xc3\x1b"}}, {}, {kEscape}},
      {"a lead byte alone", {{"\xc3"}}, {}, {}},
      {"a lead byte, and its second byte too late",
       {{"\xc3", 0},
        {"\xa9"
         "b",
         kDelay}},
       {ch('b')}},
      {"a continuation byte alone",
       {{"\xa9"
         "b"}},
       {ch('b')}},
      {"an overlong slash",
       {{"\xc0\xaf"
         "b"}},
       {ch('b')}},
      {"an overlong three-byte form",
       {{"\xe0\x80\xaf"
         "b"}},
       {ch('b')}},
      {"a UTF-16 surrogate",
       {{"\xed\xa0\x80"
         "b"}},
       {ch('b')}},
      {"beyond U+10FFFF",
       {{"\xf4\x90\x80\x80"
         "b"}},
       {ch('b')}},
      {"a byte no UTF-8 has",
       {{"\xf5"
         "b"}},
       {ch('b')}},
  };
  for (const Case& c : cases) check(c);
}

// UTF-8 is tried first and Latin-1 is the fallback. E9 could start a three-byte character, so
// alone it waits for the delay, while FF and A0 can start none and come at once. In the broken
// character E2 becomes a circumflex, 0x83, and 82 is a control code in Latin-1 and gives nothing.
TEST(KeyDecoderTest, OutsideUtf8BytesOfNoUtf8CharacterAreLatin1) {
  const auto latin1 = InputCharset::Utf8OrLatin1;
  const Case cases[] = {
      {"e acute then a letter",
       {{"\xe9"
         "a"}},
       {ch(0x82), ch('a')},
       {},
       latin1},
      {"e acute alone waits for the delay", {{"\xe9"}}, {}, {ch(0x82)}, latin1},
      {"y diaeresis", {{"\xff"}}, {ch(0x98)}, {}, latin1},
      {"no-break space", {{"\xa0"}}, {ch(0xFF)}, {}, latin1},
      {"a C1 control types nothing",
       {{"\x85"
         "a"}},
       {ch('a')},
       {},
       latin1},
      {"each byte of a broken character",
       {{"\xe2\x82"
         "a"}},
       {ch(0x83), ch('a')},
       {},
       latin1},
      {"UTF-8 is still UTF-8", {{"\xc3\xa9\xc3\xb1"}}, {ch(0x82), ch(0xA4)}, {}, latin1},
  };
  for (const Case& c : cases) check(c);
}

// Each further byte of an unfinished key moves the deadline on. The final ~ completes the sequence
// and clears it, although its key has not been taken yet: the deadline depends on unfinished
// input, not on waiting keys.
TEST(KeyDecoderTest, DeadlineFollowsTheLastByteOfAnUnfinishedKey) {
  KeyDecoder decoder(InputCharset::Utf8);
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  feed(decoder, "\x1b", 1.0);
  EXPECT_EQ(decoder.deadline(), 1.0 + kDelay);
  feed(decoder, "[1", 1.01);
  EXPECT_EQ(decoder.deadline(), 1.01 + kDelay);
  feed(decoder, "~", 1.02);
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  feed(decoder, "\xe2", 2.0);
  EXPECT_EQ(decoder.deadline(), 2.0 + kDelay);
}

// The fault this decoder replaces: after one odd byte, keys were held back by the dozen. No two
// bytes, whatever they are, may keep Ctrl-C or Enter from coming at once.
TEST(KeyDecoderTest, NoTwoBytesHoldBackTheKeyAfterThem) {
  for (const auto charset : {InputCharset::Utf8, InputCharset::Utf8OrLatin1}) {
    for (const char last : {'\x03', '\r'}) {
      // All 65536 pairs are tried for both charsets and both last keys, each with a new decoder so
      // that no state carries over. The time stays at 0 and expire is never called, so a key that
      // needed the delay would be missing.
      for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
          KeyDecoder decoder(charset);
          const std::string bytes = {static_cast<char>(first), static_cast<char>(second), last};
          feed(decoder, bytes, 0);
          const std::vector<Key> keys = takeAll(decoder);
          ASSERT_FALSE(keys.empty()) << first << " " << second;
          // Only the last key is checked, as the pair before it may give keys of its own or none.
          ASSERT_EQ(keys.back(), last == '\r' ? kEnter : kInterrupt) << first << " " << second;
          ASSERT_EQ(decoder.deadline(), std::nullopt) << first << " " << second;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zem
