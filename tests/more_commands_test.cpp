#include <gtest/gtest.h>

#include <string>

#include "shell/menu_entry.h"
#include "support/session.h"

namespace zem::test {
namespace {

TEST(MoreCommands, OneLineForEachWordTheMenuLinesDoNotShowThenThePause) {
  CommandHarness h;
  EXPECT_EQ(h.run(moreCommandsCommand), Outcome::Waiting);
  // The list takes the rows above the text window that it needs, down to row 42.
  EXPECT_EQ(h.row(35), rowWith(4, "U       Undo: takes back the last change to any bank"));
  EXPECT_EQ(h.row(36), rowWith(4, "R       Redo: makes the change Undo took back again"));
  EXPECT_EQ(h.row(37), rowWith(4, "?       More Commands: this list"));
  EXPECT_EQ(h.row(38), rowWith(4, "COLOR   Colours: the screen colours for this run"));
  EXPECT_EQ(h.row(39),
            rowWith(4, "F       Find: voices by name in the catalogue, one copied into this bank"));
  EXPECT_EQ(h.row(40),
            rowWith(4, "TS      Thin by Sound: marks voices that sound like an earlier one"));
  EXPECT_EQ(h.row(41),
            rowWith(4, "FS      Find Similar: catalogue voices a few bytes from one of this bank"));
  EXPECT_EQ(h.row(42),
            rowWith(4, "TN      Thin Near: marks voices a few bytes from an earlier one"));
  // The pause stands on the row below the window.
  EXPECT_EQ(h.row(43), rowWith(26, "Press Any Key to Continue..."));
  EXPECT_EQ(h.screen().fg(35, 4), 3);
}

TEST(MoreCommands, EveryListedWordFitsItsRow) {
  // One row a word above the pause on row 43, below the status rows 1 to 3.
  EXPECT_LE(extraCommands().size(), 39u);
  for (const ExtraCommand& extra : extraCommands()) {
    EXPECT_LE(3 + 8 + extra.description.size(), 80u) << extra.entry.selection;
    EXPECT_LE(extra.entry.selection.size(), 7u);
  }
}

}  // namespace
}  // namespace zem::test
