/*
 * Checks the list of further commands in two ways: by running it with scripted keys and reading
 * the screen rows, and by measuring each entry against the width of a row. A run that finds no key
 * left gives Waiting and leaves the screen to be read.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shell/menu_entry.h"
#include "support/session.h"

namespace zem::test {
namespace {

TEST(MoreCommands, OneLineForEachWordTheMenuLinesDoNotShowInPagesOfTheTextWindow) {
  CommandHarness h;
  h.console.writeStatusLine("U Undo  R Redo");
  EXPECT_EQ(h.run(moreCommandsCommand), Outcome::Waiting);
  EXPECT_EQ(h.row(37), rowWith(4, "U       Undo: takes back the last change to any bank"));
  EXPECT_EQ(h.row(38), rowWith(4, "R       Redo: makes the change Undo took back again"));
  EXPECT_EQ(h.row(39), rowWith(4, "?       More Commands: this list"));
  EXPECT_EQ(h.row(40), rowWith(4, "COLOR   Colours: the screen colours for this run"));
  EXPECT_EQ(h.row(41),
            rowWith(4, "F       Find: voices by name in the catalogue, one copied into this bank"));
  // The pause stands on the window's last row; row 43 below keeps the hint.
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
  EXPECT_EQ(h.row(43), rowWith(1, "U Undo  R Redo"));
  EXPECT_EQ(h.screen().fg(37, 4), 3);

  // A key: the next page, Find's filters on the line below its word, with its pause below its
  // last line.
  h.keys.pressOther();
  EXPECT_EQ(h.run(moreCommandsCommand), Outcome::Waiting);
  // A page is five lines, rows 37 to 41, whichever command they belong to. So the entry for F is
  // split: its first line ended the page before and its second begins this one.
  EXPECT_EQ(h.row(37),
            rowWith(4, "          with tag:pad, fav: or cat:Pf in the text, only those marked so"));
  EXPECT_EQ(h.row(38),
            rowWith(4, "TS      Thin by Sound: marks voices that sound like an earlier one"));
  EXPECT_EQ(h.row(39),
            rowWith(4, "FS      Find Similar: catalogue voices a few bytes from one of this bank"));
  EXPECT_EQ(h.row(40),
            rowWith(4, "TN      Thin Near: marks voices a few bytes from an earlier one"));
  EXPECT_EQ(h.row(41),
            rowWith(4, "MK      Mark: a favourite, tag, rating or note for a voice's sound"));
  EXPECT_EQ(h.row(42), rowWith(26, "Press Any Key to Continue..."));
  EXPECT_EQ(h.row(43), rowWith(1, "U Undo  R Redo"));

  // Two keys, one for each page's pause, because a new run begins at the first page again.
  h.keys.pressOther();
  h.keys.pressOther();
  EXPECT_EQ(h.run(moreCommandsCommand), Outcome::Returned);
}

TEST(MoreCommands, EveryListedLineFitsItsRow) {
  for (const ExtraCommand& extra : extraCommands()) {
    std::stringstream lines{std::string(extra.description)};
    for (std::string line; std::getline(lines, line);) {
      // Three columns stand before column 4 and eight belong to the word, which leaves 69 for a
      // line of the description.
      EXPECT_LE(3 + 8 + line.size(), 80u) << extra.entry.selection;
    }
    // Seven of the eight columns at most, so that a blank always parts the word from its
    // description.
    EXPECT_LE(extra.entry.selection.size(), 7u);
  }
}

}  // namespace
}  // namespace zem::test
