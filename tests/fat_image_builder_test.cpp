/*
 * Builds floppies from a list of entries and looks at them from two sides: the mtools wrapper
 * lists and copies out the files, and FatImage and checkImage parse the same bytes. A second test
 * asks for disks that cannot be built and expects an exception for each.
 */
#include "testing/fat_image_builder.h"

#include <gtest/gtest.h>

#include <vector>

#include "images/fat_image.h"
#include "images/image_check.h"
#include "support/image_tools.h"
#include "testing/fixture_builders.h"

// The builder makes the fuzz seeds and the benchmark's floppy: mtools must read its disks as
// the keyboard's own, or those would measure and fuzz something else.
namespace zem {
namespace {

using fixtures::FloppyEntry;

std::vector<std::uint8_t> patternOf(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  fixtures::fillPattern(bytes, seed);
  return bytes;
}

TEST(FloppyBuilder, MakesDisksThatMtoolsReads) {
  const std::vector<FloppyEntry> entries = {
      {"", "OLD", u"", {}, true},
      {"", "LEAD.A1V", u"", patternOf(36864, 1)},
      {"", "STRING~1.A1V", u"Strings and Choirs.A1V", patternOf(53248, 2)},
      {"", "EMPTY.A1V", u"", {}},
      {"OLD", "ORGANS~1.A1V", u"Organs and Bells.A1V", patternOf(1000, 3)},
  };
  const std::pair<const char*, fixtures::FloppyLayout> layouts[] = {
      {"720K", fixtures::kFloppy720K}, {"1440K", fixtures::kFloppy1440K}};
  for (const auto& [name, layout] : layouts) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = fixtures::buildFloppy(layout, entries);
    const test::ToolImage tool(bytes);
    // OLD is first in the list of entries, yet its file comes last: a folder's own files are
    // listed before those of its subfolders.
    EXPECT_EQ(tool.filePaths(),
              (std::vector<std::string>{"LEAD.A1V", "Strings and Choirs.A1V", "EMPTY.A1V",
                                        "OLD/Organs and Bells.A1V"}));
    EXPECT_EQ(tool.copyOut("Strings and Choirs.A1V"), entries[2].contents);
    EXPECT_EQ(tool.copyOut("OLD/Organs and Bells.A1V"), entries[4].contents);
    const auto image = FatImage::parse(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->freeBytes(), tool.bytesFree());
    const auto fault = checkImage(*image);
    EXPECT_FALSE(fault) << describe(*fault);
  }
}

TEST(FloppyBuilder, RefusesWhatDoesNotFit) {
  // 800 KiB is 819200 bytes, more than the 737280 of a whole 720K disk.
  const std::vector<FloppyEntry> tooBig = {
      {"", "HUGE.BIN", u"", patternOf(std::size_t{800} * 1024, 4)}};
  EXPECT_THROW(fixtures::buildFloppy(fixtures::kFloppy720K, tooBig), std::length_error);
  std::vector<FloppyEntry> tooMany;
  tooMany.reserve(113);
  // Empty files need no clusters, so it is the room for entries in the root that runs out here.
  for (int i = 0; i < 113; ++i) tooMany.push_back({"", "F" + std::to_string(i), u"", {}});
  EXPECT_THROW(fixtures::buildFloppy(fixtures::kFloppy720K, tooMany), std::length_error);
  // A layout without a FAT is refused with another exception type than contents that do not fit;
  // the empty list rules out the latter.
  fixtures::FloppyLayout noFats = fixtures::kFloppy720K;
  noFats.fatCount = 0;
  EXPECT_THROW(fixtures::buildFloppy(noFats, {}), std::invalid_argument);
}

}  // namespace
}  // namespace zem
