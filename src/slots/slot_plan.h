#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "slots/slot_folder.h"

namespace zem {

/// The file a renumbering, move or swap keeps its plan in, in the slot folder.
inline constexpr std::string_view kPlanFileName = ".zembrava-slots.plan";

/// One step of a plan: an image given a free name, or two images swapping names.
struct SlotStep {
  enum class Kind { Move, Swap };
  Kind kind = Kind::Move;
  std::string from;
  std::string to;
  /// Swap only: what the two files held when the plan was made (see contentHash), so that a
  /// later run can tell whether the swap was done.
  std::uint64_t fromHash = 0;
  std::uint64_t toHash = 0;

  bool operator==(const SlotStep&) const = default;
};

/// The renames as the system does them; a test makes one fail.
struct SlotRenames {
  std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)> move;
  std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)>
      exchange;

  /// moveWithoutReplacing and exchangeFiles.
  static SlotRenames system();
};

/// A 64-bit FNV-1a hash of a file's bytes; SlotError when it cannot be read.
std::uint64_t contentHash(const std::filesystem::path& file);

/// The moves that close the gaps: the images go down to the lowest free slots, in their order,
/// so that they run from DSKA0000.IMG with none missing. Throws SlotError when a file in a
/// slot's name is no image, or two files name one slot.
std::vector<SlotStep> renumberSteps(const SlotFolder& folder);
/// The image of one slot into a free one.
std::vector<SlotStep> moveSteps(const SlotFolder& folder, int from, int to);
/// The images of two slots swapping places (or one into the other's free slot).
std::vector<SlotStep> swapSteps(const SlotFolder& folder, int a, int b);

/// "DSKA0007.IMG -> DSKA0004.IMG", or "DSKA0001.IMG <-> DSKA0002.IMG" for a swap.
std::string stepText(const SlotStep& step);

/// Carries out the steps so that a kill at any moment loses nothing: the plan is written to the
/// plan file (synced) first, each step is marked done in it once it is, and the file is removed
/// at the end; every image is at all times under its old or its new name. A step that fails
/// undoes the ones done and throws SlotError with the reason.
void carryOutPlan(const std::filesystem::path& folder, const std::vector<SlotStep>& steps,
                  const SlotRenames& renames = SlotRenames::system());

/// Finishes the plan a run that was ended left in the folder (an undoing as an undoing); the
/// steps it finished, none when there was no plan. Throws SlotError when a step fails or the
/// plan file is damaged.
std::vector<SlotStep> finishLeftPlan(const std::filesystem::path& folder,
                                     const SlotRenames& renames = SlotRenames::system());

}  // namespace zem
