/*
 * Drives the librarian's main loop with scripted keys, then checks the screen, the bank store and
 * the exit state. A test queues its keys first and then calls the session's loop, which works
 * through them: it returns false when it stops for want of a key and true once the program has
 * ended. Most cases are about leaving: the exit question, the farewell, and Ctrl-C at the menu or
 * inside a command. The last test goes one layer down, to how runGuarded sorts the exceptions a
 * command throws.
 */
#include "shell/librarian_program.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "support/session.h"
#include "system/file_bytes.h"
#include "testing/fixture_builders.h"

namespace zem {
namespace {

// Counts 47 characters, 25 leading blanks and a trailing one included, which is why row 42 is
// compared through substr(0, 47).
constexpr const char* kMenuPrompt = "                         Enter Your Selection? ";

// A librarian past its start-up, at the top of its main loop.
class MainLoopTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, since a fatal assertion cannot return from a constructor; after a
  // failed start the test body still runs.
  MainLoopTest() {
    session.passStartUp();
    EXPECT_TRUE(session.start());
  }
  test::ScopedWorkDir dir;
  test::Session session;
};

TEST_F(MainLoopTest, StartsOnThe43RowMainScreenWithBankZero) {
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.screen().rows(), 43);
  EXPECT_EQ(session.librarian->store.topBank(), 19);
  EXPECT_EQ(session.screen().text(1, 2, 15), "Banks Avail: 20");
  EXPECT_EQ(session.screen().text(2, 23, 8), " Bank: 0");
  EXPECT_EQ(session.row(42).substr(0, 47), kMenuPrompt);
}

TEST_F(MainLoopTest, NothingUnsavedLeavesAtOnceWithTheFarewell) {
  session.keys.typeLine("E");
  EXPECT_FALSE(session.loop()) << "the farewell waits for a key";
  EXPECT_EQ(session.row(37), std::string(80, ' '));
  EXPECT_EQ(session.row(38).substr(0, 59),
            "                        Thank you for Using Zemi-Brava     ");
  // Screen columns count from 1 and substr from 0: the farewell starts at index 24, which is
  // column 25, and the name 20 characters on, at column 45.
  EXPECT_EQ(session.screen().text(38, 45, 10), "Zemi-Brava");
}

TEST_F(MainLoopTest, FarewellEndsTheProgramAfterItsKey) {
  session.keys.typeLine("E");
  session.keys.pressOther();
  EXPECT_TRUE(session.loop());
}

struct ExitAnswer {
  const char* answer;
  bool leaves;
};

TEST(ExitQuestion, OnlyYLeavesWhileABankIsUnsaved) {
  // The answer is compared as a whole, in either case: "yes" begins with y and still does not
  // leave.
  const ExitAnswer cases[] = {{"y", true}, {"Y", true}, {"yes", false}, {"N", false}, {"", false}};
  for (const auto& c : cases) {
    test::ScopedWorkDir dir;
    test::Session s;
    s.passStartUp();
    ASSERT_TRUE(s.start());
    s.librarian->store.markChanged(4);
    s.keys.typeLine("E");
    s.keys.typeLine(c.answer);
    // False either way: leaving waits at the farewell and staying waits at the menu, so the screen
    // has to tell the two apart.
    EXPECT_FALSE(s.loop());
    if (c.leaves) {
      EXPECT_EQ(s.screen().text(38, 45, 10), "Zemi-Brava") << c.answer;
    } else {
      EXPECT_EQ(s.librarian->exitState, ExitState::Running) << c.answer;
      EXPECT_EQ(s.librarian->store.savedFlag(4), false);
      EXPECT_EQ(s.row(42).substr(0, 47), kMenuPrompt) << "the menu is shown again";
    }
  }
}

TEST_F(MainLoopTest, ExitQuestionPlacement) {
  session.librarian->store.markChanged(0);
  session.keys.typeLine("E");
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.row(37), std::string(80, ' '));
  EXPECT_EQ(session.screen().text(38, 26, 28), "One or More Banks Not Saved!");
  EXPECT_EQ(session.screen().text(39, 21, 38), "Are you sure you want to exit? (Y/N): ");
  // The question fills columns 21 to 58; the cursor stands at 60, with one blank column between.
  EXPECT_EQ(session.screen().cursorColumn(), 60);
}

TEST_F(MainLoopTest, CtrlCAsksTheExitQuestionAndASecondOneLeaves) {
  session.librarian->store.markChanged(0);
  session.keys.type("C");
  session.keys.press(Key{Key::Kind::Interrupt, 0});
  EXPECT_FALSE(session.loop());
  EXPECT_EQ(session.screen().text(38, 26, 28), "One or More Banks Not Saved!");
  EXPECT_EQ(session.librarian->store.savedFlag(0), false);

  // Even with two more interrupts queued the loop does not end: it stops with the farewell on the
  // screen.
  session.keys.press(Key{Key::Kind::Interrupt, 0});
  session.keys.press(Key{Key::Kind::Interrupt, 0});
  EXPECT_FALSE(session.loop()) << "the farewell waits for its key";
  EXPECT_EQ(session.screen().text(38, 45, 10), "Zemi-Brava");
}

// Ctrl-C where a command has the whole screen: the main screen comes back and the question
// (or the farewell) stands in its text window, as it does after "E".
TEST(ExitQuestion, StandsBelowTheMainScreenWhereverCtrlCComes) {
  const struct {
    const char* where;
    std::vector<const char*> lines;  ///< typed before the Ctrl-C
  } cases[] = {
      {"Load File's name question", {"L", "0"}},
      {"an all file's start-bank question", {"L", "0", "ALL.A1A"}},
      {"Directory's pause", {"D", ""}},
  };
  for (const bool unsaved : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.where) + (unsaved ? ", a bank unsaved" : ", all saved"));
      test::ScopedWorkDir dir;
      // A false result means the file was written. The second case needs it, with a voice set
      // inside, to get as far as the start-bank question.
      ASSERT_FALSE(writeWholeFile(
          "ALL.A1A", fixtures::allFileBytes(std::vector{fixtures::makeVoiceSet("A", 1)})));
      test::Session s;
      s.passStartUp();
      ASSERT_TRUE(s.start());
      if (unsaved) s.librarian->store.markChanged(5);
      for (const char* line : c.lines) s.keys.typeLine(line);
      s.keys.press(Key{Key::Kind::Interrupt, 0});
      EXPECT_FALSE(s.loop());
      EXPECT_EQ(s.screen().text(1, 2, 15), "Banks Avail: 20") << "the main screen is back";
      EXPECT_EQ(s.screen().text(2, 23, 8), " Bank: 0");
      EXPECT_EQ(s.row(37), std::string(80, ' '));
      if (unsaved) {
        EXPECT_EQ(s.screen().text(38, 26, 28), "One or More Banks Not Saved!");
        EXPECT_EQ(s.screen().text(39, 21, 38), "Are you sure you want to exit? (Y/N): ");
        EXPECT_EQ(s.screen().fg(38, 26), 3);
      } else {
        EXPECT_EQ(s.screen().text(38, 25, 30), "Thank you for Using Zemi-Brava");
      }
      EXPECT_EQ(s.row(40), std::string(80, ' '));
    }
  }
}

TEST_F(MainLoopTest, FarewellKeyIsNotConsumed) {
  session.keys.typeLine("E");
  session.keys.type("x");
  EXPECT_TRUE(session.loop());
  // The farewell ends when a key arrives but leaves it in the queue, so the next reader of the
  // console still gets the 'x'.
  EXPECT_EQ(session.console.pollKey(), Key::character('x'));
}

// std::system_error derives from std::runtime_error, so the two halves of this test belong
// together: a handler widened to runtime_error would pass the first half and swallow the plain
// runtime_error that has to get through in the second.
TEST(RunGuarded, RunTimeFailuresAreShownFaultsOfTheProgramGoOn) {
  const Command runTimeFailures[] = {
      [](Librarian&, Console&) { throw std::bad_alloc(); },
      [](Librarian&, Console&) {
        throw std::system_error(std::make_error_code(std::errc::io_error));
      },
  };
  for (Command failing : runTimeFailures) {
    test::CommandHarness h;
    h.keys.pressOther();
    runGuarded(h.librarian, h.console, failing);
    EXPECT_EQ(h.row(41).substr(30, 18), "Operation aborted!");
    EXPECT_TRUE(h.keys.scriptEmpty()) << "the pause took its key";
  }
  test::CommandHarness h;
  EXPECT_THROW(runGuarded(h.librarian, h.console,
                          [](Librarian&, Console&) { throw std::out_of_range("cursor"); }),
               std::out_of_range);
  EXPECT_THROW(runGuarded(h.librarian, h.console,
                          [](Librarian&, Console&) { throw std::runtime_error("odd"); }),
               std::runtime_error);
  // Abandoning a command leaves the state at Running. This is checked before Interrupted, which
  // moves the same librarian on to Asked.
  runGuarded(h.librarian, h.console, [](Librarian&, Console&) { throw CommandAbandoned{}; });
  EXPECT_EQ(h.librarian.exitState, ExitState::Running);
  runGuarded(h.librarian, h.console, [](Librarian&, Console&) { throw Interrupted{}; });
  EXPECT_EQ(h.librarian.exitState, ExitState::Asked);
}

}  // namespace
}  // namespace zem
