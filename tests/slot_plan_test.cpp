#include "slots/slot_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "slots/slot_error.h"
#include "slots/slot_folder.h"
#include "slots/slot_names.h"
#include "support/session.h"
#include "support/test_files.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

// Renumbering, moving and swapping slots: all or nothing, and a run ended at any moment is
// finished by the next one with every image under its old or its new name.
namespace zem {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::putFile;
using Bytes = std::vector<std::uint8_t>;

// A run ended by force: the plan stays as it is on disk.
struct Killed : std::runtime_error {
  Killed() : std::runtime_error("killed") {}
};

// A blank floppy holding one file whose bytes tell the images apart.
Bytes imageTagged(std::uint32_t tag) {
  Bytes contents(100);
  fixtures::fillPattern(contents, tag);
  const fixtures::FloppyEntry entry{"", "TAG.BIN", {}, contents, false};
  return fixtures::buildFloppy(fixtures::kFloppy720K, std::span(&entry, 1));
}

// Which image (by tag) each file of the folder holds.
std::map<std::string, Bytes> contentsOf(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = fileBytes(entry.path());
  }
  return files;
}

// Renames that do their work until the count runs out; then the rename is done (or not) and
// the run ends.
SlotRenames endingAfter(int renames, bool doTheLast) {
  auto left = std::make_shared<int>(renames);
  const SlotRenames real = SlotRenames::system();
  const auto ending = [left, doTheLast](auto call) {
    return [left, doTheLast, call](const fs::path& a, const fs::path& b) {
      if ((*left)-- > 0) return call(a, b);
      if (doTheLast) static_cast<void>(call(a, b));
      throw Killed();
    };
  };
  return {ending(real.move), ending(real.exchange)};
}

class SlotPlanTest : public ::testing::Test {
 protected:
  // Slots 1, 3, 4 and 7: renumbering moves three of them.
  SlotPlanTest() {
    for (const int slot : {1, 3, 4, 7}) {
      putFile(slotName(slot), imageTagged(static_cast<std::uint32_t>(slot)));
    }
  }

  std::map<std::string, Bytes> renumbered() const {
    return {{"DSKA0000.IMG", imageTagged(1)},
            {"DSKA0001.IMG", imageTagged(3)},
            {"DSKA0002.IMG", imageTagged(4)},
            {"DSKA0003.IMG", imageTagged(7)}};
  }

  std::map<std::string, Bytes> original() const {
    std::map<std::string, Bytes> files;
    for (const int slot : {1, 3, 4, 7}) files[slotName(slot)] = imageTagged(slot);
    return files;
  }

  test::ScopedWorkDir dir;
};

TEST_F(SlotPlanTest, RenumberingClosesTheGapsInOrderAndLeavesNoPlan) {
  const std::vector<SlotStep> steps = renumberSteps(readSlotFolder("."));
  std::vector<std::string> told(steps.size());
  std::transform(steps.begin(), steps.end(), told.begin(), stepText);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "DSKA0001.IMG -> DSKA0000.IMG", "DSKA0003.IMG -> DSKA0001.IMG",
                      "DSKA0004.IMG -> DSKA0002.IMG", "DSKA0007.IMG -> DSKA0003.IMG"}));
  carryOutPlan(".", steps);
  EXPECT_EQ(contentsOf("."), renumbered());
  EXPECT_TRUE(renumberSteps(readSlotFolder(".")).empty());
}

TEST_F(SlotPlanTest, AFailedRenameUndoesTheOnesDone) {
  const SlotRenames real = SlotRenames::system();
  int calls = 0;
  const SlotRenames failing{[&](const fs::path& a, const fs::path& b) {
                              if (++calls == 3)
                                return std::make_error_code(std::errc::permission_denied);
                              return real.move(a, b);
                            },
                            real.exchange};
  try {
    carryOutPlan(".", renumberSteps(readSlotFolder(".")), failing);
    FAIL() << "the rename's failure was not told";
  } catch (const SlotError& error) {
    EXPECT_STREQ(error.what(),
                 "DSKA0004.IMG -> DSKA0002.IMG: Permission denied; nothing was renamed");
  }
  EXPECT_EQ(contentsOf("."), original());
}

// A kill before each rename, and one after each rename before the plan marks it done: the next
// run finishes the plan, and at every moment each image is under its old or its new name.
TEST_F(SlotPlanTest, ARunEndedAtAnyMomentIsFinishedByTheNextOne) {
  const std::vector<SlotStep> steps = renumberSteps(readSlotFolder("."));
  for (int renames = 0; renames < static_cast<int>(steps.size()); ++renames) {
    for (const bool doTheLast : {false, true}) {
      SCOPED_TRACE(std::to_string(renames) + (doTheLast ? " renames and one more" : " renames"));
      for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
      for (const auto& [name, bytes] : original()) putFile(name, bytes);
      EXPECT_THROW(carryOutPlan(".", steps, endingAfter(renames, doTheLast)), Killed);
      ASSERT_TRUE(fs::exists(kPlanFileName));
      // Every image is findable under one of its two names.
      std::map<std::string, Bytes> left = contentsOf(".");
      left.erase(std::string(kPlanFileName));
      EXPECT_EQ(left.size(), 4U);
      EXPECT_EQ(finishLeftPlan("."), steps);
      EXPECT_EQ(contentsOf("."), renumbered());
    }
  }
}

// The file system swaps in one step, or through a third name where it cannot; a run ended
// part-way through either is finished by the next.
TEST_F(SlotPlanTest, SwapExchangesTwoImagesWhateverStopsIt) {
  const SlotRenames real = SlotRenames::system();
  const SlotRenames noExchange{real.move, [](const fs::path&, const fs::path&) {
                                 return std::make_error_code(std::errc::operation_not_supported);
                               }};
  for (const SlotRenames& renames : {real, noExchange}) {
    carryOutPlan(".", swapSteps(readSlotFolder("."), 3, 7), renames);
    EXPECT_EQ(fileBytes("DSKA0003.IMG"), imageTagged(7));
    EXPECT_EQ(fileBytes("DSKA0007.IMG"), imageTagged(3));
    carryOutPlan(".", swapSteps(readSlotFolder("."), 3, 7), renames);
    EXPECT_EQ(contentsOf("."), original());
  }
  for (int moves = 0; moves < 3; ++moves) {
    const std::vector<SlotStep> steps = swapSteps(readSlotFolder("."), 1, 4);
    const SlotRenames ending = endingAfter(moves, false);
    EXPECT_THROW(carryOutPlan(".", steps, {ending.move, noExchange.exchange}), Killed);
    finishLeftPlan(".");
    EXPECT_EQ(fileBytes("DSKA0001.IMG"), imageTagged(4)) << moves;
    EXPECT_EQ(fileBytes("DSKA0004.IMG"), imageTagged(1)) << moves;
    carryOutPlan(".", swapSteps(readSlotFolder("."), 1, 4));
  }
  // A swap with an empty slot is a move.
  EXPECT_EQ(swapSteps(readSlotFolder("."), 7, 9),
            (std::vector<SlotStep>{{SlotStep::Kind::Move, "DSKA0007.IMG", "DSKA0009.IMG"}}));
}

// A swap undone because a later step failed is swapped back: each image ends where it began.
TEST_F(SlotPlanTest, ASwapBeforeAFailedStepIsSwappedBack) {
  const SlotRenames real = SlotRenames::system();
  const SlotRenames failing{[&](const fs::path& a, const fs::path& b) {
                              if (a.filename() == "DSKA0007.IMG")
                                return std::make_error_code(std::errc::permission_denied);
                              return real.move(a, b);
                            },
                            real.exchange};
  std::vector<SlotStep> steps = swapSteps(readSlotFolder("."), 1, 4);
  steps.push_back({SlotStep::Kind::Move, "DSKA0007.IMG", "DSKA0009.IMG"});
  EXPECT_THROW(carryOutPlan(".", steps, failing), SlotError);
  EXPECT_EQ(contentsOf("."), original());
}

// Names in every odd form: what is no image in a slot's name is never moved or replaced, a
// link to an image is an image, and a name of no slot stays out of the numbering.
TEST_F(SlotPlanTest, OddNamesAreNeverMovedOrReplaced) {
  fs::create_directory("DSKA0002.IMG");
  putFile("DSKA12.IMG", imageTagged(12));
  putFile("dska0005.img", imageTagged(5));
  putFile("DSKA0006.IMG", Bytes{'n', 'o', 't', 'e'});
  fs::create_symlink("DSKA12.IMG", "DSKA0008.IMG");
  const SlotFolder folder = readSlotFolder(".");
  std::vector<std::string> names;
  for (const SlotFile& file : folder.files) {
    names.push_back(file.name + (file.image ? "" : " (no image)"));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"DSKA0001.IMG", "DSKA0002.IMG (no image)", "DSKA0003.IMG",
                                      "DSKA0004.IMG", "dska0005.img", "DSKA0006.IMG (no image)",
                                      "DSKA0007.IMG", "DSKA0008.IMG", "DSKA12.IMG"}));
  const auto refusal = [&folder](auto steps) {
    try {
      steps(folder);
    } catch (const SlotError& error) {
      return std::string(error.what());
    }
    return std::string("no refusal");
  };
  EXPECT_EQ(refusal(renumberSteps), "DSKA0002.IMG: not an image; renumber moves only images");
  EXPECT_EQ(refusal([](const SlotFolder& f) { return moveSteps(f, 2, 9); }),
            "DSKA0002.IMG: not an image; only images are moved");
  EXPECT_EQ(refusal([](const SlotFolder& f) { return moveSteps(f, 1, 6); }),
            "DSKA0006.IMG: slot 6 is taken (img swap exchanges two slots)");
  EXPECT_EQ(refusal([](const SlotFolder& f) { return swapSteps(f, 1, 6); }),
            "DSKA0006.IMG: not an image; only images are moved");
  putFile("DSKA0005.IMG", imageTagged(55));
  EXPECT_EQ(refusal([](const SlotFolder&) { return moveSteps(readSlotFolder("."), 5, 9); }),
            "DSKA0005.IMG and dska0005.img: two files in slot 5");
  fs::remove("DSKA0005.IMG");
  // Once the folder and the note are gone, the lower-case name and the link take their turn.
  fs::remove("DSKA0002.IMG");
  fs::remove("DSKA0006.IMG");
  carryOutPlan(".", renumberSteps(readSlotFolder(".")));
  // The link moves as a link; what it leads to stays where it is.
  EXPECT_EQ(fileBytes("DSKA0003.IMG"), imageTagged(5));
  EXPECT_EQ(fileBytes("DSKA0004.IMG"), imageTagged(7));
  EXPECT_EQ(fs::read_symlink("DSKA0005.IMG"), "DSKA12.IMG");
  EXPECT_EQ(fileBytes("DSKA12.IMG"), imageTagged(12));
}

// A second run meanwhile (another terminal) leaves the plan to the run carrying it out.
TEST_F(SlotPlanTest, APlanBeingCarriedOutIsNotTakenUpByAnotherRun) {
  const SlotRenames real = SlotRenames::system();
  std::optional<std::string> refusal;
  const SlotRenames meddling{[&](const fs::path& a, const fs::path& b) {
                               try {
                                 finishLeftPlan(".");
                               } catch (const SlotError& error) {
                                 refusal = error.what();
                               }
                               return real.move(a, b);
                             },
                             real.exchange};
  carryOutPlan(".", renumberSteps(readSlotFolder(".")), meddling);
  EXPECT_EQ(refusal, "./.zembrava-slots.plan: another run is carrying out this plan");
  EXPECT_EQ(contentsOf("."), renumbered());
}

TEST(SlotNames, AreFourDigitsWithoutRegardToCase) {
  const struct {
    std::string_view name;
    std::optional<int> slot;
  } cases[] = {{"DSKA0000.IMG", 0},
               {"DSKA9999.IMG", 9999},
               {"dska0001.img", 1},
               {"DsKa0042.ImG", 42},
               {"DSKA12.IMG", std::nullopt},
               {"DSKA00001.IMG", std::nullopt},
               {"DSKB0001.IMG", std::nullopt},
               {"DSKA0x01.IMG", std::nullopt},
               {"DSKA0001.IMA", std::nullopt},
               {"DSKA 001.IMG", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(slotOfName(c.name), c.slot) << c.name;
  EXPECT_EQ(slotName(7), "DSKA0007.IMG");
  EXPECT_EQ(slotName(9999), "DSKA9999.IMG");
}

TEST_F(SlotPlanTest, ADamagedPlanIsRefusedAndTouchesNothing) {
  putFile("NOTE.TXT", Bytes{'n', 'o', 't', 'e'});
  const std::string_view plans[] = {
      "move DSKA0001.IMG DSKA0000.IMG\n",                                  // no heading
      "zembrava slot plan\nmove ../DSKA0001.IMG DSKA0000.IMG\n",           // a path
      "zembrava slot plan\nmove NOTE.TXT DSKA0000.IMG\n",                  // no slot's name
      "zembrava slot plan\nmove DSKA0001.IMG DSKA0000.IMG\ndone\ndone\n",  // more done than steps
      "zembrava slot plan\nmove DSKA0001.IMG DSKA0000.IMG\nundone\n",      // undone, never done
      "zembrava slot plan\nswap DSKA0001.IMG DSKA0003.IMG 12\n",           // a hash missing
  };
  std::map<std::string, Bytes> before = contentsOf(".");
  for (const std::string_view plan : plans) {
    putFile(std::string(kPlanFileName), Bytes(plan.begin(), plan.end()));
    EXPECT_THROW(finishLeftPlan("."), SlotError) << plan;
    std::map<std::string, Bytes> left = contentsOf(".");
    left.erase(std::string(kPlanFileName));
    EXPECT_EQ(left, before) << plan;
  }
}

}  // namespace
}  // namespace zem
