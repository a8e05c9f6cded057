/*
 * Checks the text that writeVoiceRows makes of a list of voices as CSV, an aligned table, a JSON
 * array and JSON lines. Rows are built by row() and sent through written(); CSV and table text is
 * compared whole, so a changed blank or line end fails. Name bytes go out as code page 437
 * characters in UTF-8, while path bytes that are not valid UTF-8 are shown as escapes.
 */
#include "cli/voice_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zem {
namespace {

// Set 0 stands for a file without numbered sets and an empty inImage for a plain file; both come
// out as blank fields or null. Characters beyond the size of the name array are dropped, and a
// shorter name leaves the rest of the array as VoiceRow sets it up.
VoiceRow row(std::string_view name, int category, std::string file, std::string inImage = "",
             int set = 0, int position = 1) {
  VoiceRow r;
  std::copy_n(name.begin(), std::min(name.size(), r.name.size()), r.name.begin());
  r.category = category;
  r.file = std::move(file);
  r.inImage = std::move(inImage);
  r.set = set;
  r.position = position;
  return r;
}

std::string written(const std::vector<VoiceRow>& rows, RowForm form) {
  std::ostringstream out;
  writeVoiceRows(out, rows, form);
  return out.str();
}

// A comma, a quote, CR or LF forces quotes; a leading blank does not. Inner quotes are doubled, so
// a lone quote becomes four: the opening one, the doubled pair and the closing one.
TEST(VoiceRows, CsvFieldsAreQuotedExactlyWhenTheyMustBe) {
  const struct {
    std::string text, field;
  } cases[] = {
      {"Piano A1", "Piano A1"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {R"(say "hi")", R"("say ""hi""")"},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {R"(")", R"("""")"},
      {" lead blank", " lead blank"},
  };
  for (const auto& c : cases) {
    // The record starts with a field already in it, to show that appendCsvField adds to the end
    // and puts in no comma of its own.
    std::string record = "1,";
    appendCsvField(record, c.text);
    EXPECT_EQ(record, "1," + c.field) << c.text;
  }
}

TEST(VoiceRows, CsvHasAHeaderAndOneRecordPerVoiceWithCrLf) {
  const std::vector<VoiceRow> rows = {
      row("Lead, \"Hot", 3, "/music/a,b.A1V", "", 0, 7),
      row("Str  Pad  ", 16, "/m/DSKA0001.IMG", "SUB/PADS.ALL", 2, 128),
      // A line end in a file name is shown escaped, so no record spans two lines.
      row("x", 0, "/m/two\nlines.A1V"),
  };
  EXPECT_EQ(written(rows, RowForm::Csv),
            "name,category,file,image_path,set,position\r\n"
            "\"Lead, \"\"Hot\",Or,\"/music/a,b.A1V\",,,7\r\n"
            "Str  Pad,Se,/m/DSKA0001.IMG,SUB/PADS.ALL,2,128\r\n"
            "x,--,/m/two\\nlines.A1V,,,1\r\n");
}

// Only the second row has a group, yet the column appears for both, blank in the first. Numbers
// are set right in the table: 12 gets two blanks before it to line up with 3456.
TEST(VoiceRows, IdsAndGroupsGetColumnsWhenAnyRowHasThem) {
  std::vector<VoiceRow> rows = {row("A", 1, "x"), row("B", 2, "y", "", 3, 9)};
  rows[0].id = 12;
  rows[1].id = 3456;
  rows[1].group = 4;
  EXPECT_EQ(written(rows, RowForm::Csv),
            "group,id,name,category,file,image_path,set,position\r\n"
            ",12,A,Pf,x,,,1\r\n"
            "4,3456,B,Cp,y,,3,9\r\n");
  EXPECT_EQ(written(rows, RowForm::Table),
            "Group    Id  Name  Cat  File  Set  Voice\n"
            "         12  A     Pf   x              1\n"
            "    4  3456  B     Cp   y       3      9\n");
}

TEST(VoiceRows, TableAlignsByCharactersAndShowsTheImagePathAfterTheImage) {
  // Bytes 0x82 and 0x01 of code page 437 are two- and three-byte UTF-8 characters.
  const std::vector<VoiceRow> rows = {
      row("Caf\x82 \x01", 1, "/m/\xc3\xa9t\xc3\xa9.A1V", "", 0, 1),
      row("Organ", 3, "/m/D.IMG", "SUB/O.A1V", 0, 100),
      row("Bad", 21, "/m/latin1 \xe9.A1V", "", 12, 5),
  };
  // The longest name takes 9 bytes but 6 characters, so its column is 6 wide. The file column is
  // 18 wide: the stray byte 0xe9 counts as the four characters it is shown as.
  EXPECT_EQ(written(rows, RowForm::Table),
            "Name    Cat  File                Set  Voice\n"
            "Caf\xc3\xa9 \xe2\x98\xba  Pf   /m/\xc3\xa9t\xc3\xa9.A1V                   1\n"
            "Organ   Or   /m/D.IMG/SUB/O.A1V         100\n"
            "Bad     ??   /m/latin1 \\xe9.A1V   12      5\n");
  EXPECT_EQ(written({}, RowForm::Table), "");
}

// One path thousands of characters long widens the file column of no other row.
TEST(VoiceRows, TheFileColumnGrowsToAHundredCharactersAtMost) {
  const std::string longest = "/m/" + std::string(3783, 'd') + ".A1V";
  const std::string widest = "/m/" + std::string(93, 'w') + ".A1V";  // 100 characters
  const std::vector<VoiceRow> rows = {row("Short", 1, "/m/S.A1V", "", 0, 7),
                                      row("Long", 1, longest, "", 2, 8),
                                      row("Wide", 1, widest, "", 0, 9)};
  // The short path has 8 characters, so it needs 92 blanks to fill the 100 of the column. The path
  // of 3790 characters is written whole and pushes only its own set and voice to the right.
  const std::string pad(widest.size() - 8, ' ');
  const std::string table = written(rows, RowForm::Table);
  EXPECT_EQ(table, "Name   Cat  File" + std::string(96, ' ') + "  Set  Voice\n" +
                       "Short  Pf   /m/S.A1V" + pad + "           7\n" + "Long   Pf   " + longest +
                       "    2      8\n" + "Wide   Pf   " + widest + "           9\n");
}

// Both JSON forms give every object each key the rows have, in the columns' order, with null
// where a row has no value: a scripted reader never meets a missing key.
TEST(VoiceRows, JsonIsValidUtf8WithEveryKeyAndNullsWhereEmpty) {
  // The length 10 is given because the name begins with a zero byte, at which a plain literal
  // would end. In JSON that byte becomes a blank, and 0x1f, 0x7f and 0xff become U+25BC, U+2302
  // and U+00A0.
  std::vector<VoiceRow> rows = {
      row(std::string("\x00\x1f\x7f\xff\"\\ end", 10), 20, "/m/\xff\n.A1V", "", 0, 2),
      row("Pad", 12, "/m/D.IMG", "P\xe9.ALL", 3, 4),
  };
  rows[1].id = 77;
  const nlohmann::ordered_json expected[] = {
      nlohmann::ordered_json::parse(R"({"id": null, "name": " \u25bc\u2302\u00a0\"\\ end",
          "category": "Co", "file": "/m/\\xff\\n.A1V", "image_path": null, "set": null,
          "position": 2})"),
      nlohmann::ordered_json::parse(R"({"id": 77, "name": "Pad", "category": "Pd",
          "file": "/m/D.IMG", "image_path": "P\\xe9.ALL", "set": 3, "position": 4})"),
  };
  // throws on invalid UTF-8
  const auto array = nlohmann::ordered_json::parse(written(rows, RowForm::Json));
  ASSERT_EQ(array.size(), 2u);
  std::istringstream lines(written(rows, RowForm::JsonLines));
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(array[i], expected[i]);
    EXPECT_EQ(array[i].dump(), expected[i].dump()) << "keys in the columns' order";
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(nlohmann::ordered_json::parse(line).dump(), expected[i].dump());
  }
  // The end of a stream is noticed only by a read that fails, so one more character is asked for;
  // an extra line would be read here and leave eof unset.
  lines.get();
  EXPECT_TRUE(lines.eof()) << "one line an object, nothing after";
  EXPECT_EQ(written({}, RowForm::Json), "[]\n");
  EXPECT_EQ(written({}, RowForm::JsonLines), "");
}

}  // namespace
}  // namespace zem
