#include "slots/slot_plan.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>

#include "images/fat_image.h"
#include "slots/slot_error.h"
#include "slots/slot_names.h"
#include "system/file_bytes.h"
#include "system/file_descriptor.h"
#include "system/file_errors.h"
#include "system/file_moves.h"
#include "system/temporary_file.h"
#include "text/shown_path.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlanHeading = "zembrava slot plan";
constexpr std::string_view kDone = "done";
constexpr std::string_view kUndo = "undo";
constexpr std::string_view kUndone = "undone";
// Where the first image of a swap waits while the file system cannot swap two names at once.
constexpr std::string_view kSwapPrefix = ".zembrava-swap-";

bool isNamed(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The hashes stay with the files: after a swap the file at `to` holds what `from` held, so the
// swap back finds `fromHash` at its own `from`.
SlotStep inverse(const SlotStep& step) {
  return {step.kind, step.to, step.from, step.fromHash, step.toHash};
}

// The plan as it stands in its file: the steps, how many are done, and whether they are being
// undone.
struct PlanState {
  std::vector<SlotStep> steps;
  std::size_t done = 0;
  bool undoing = false;
};

fs::path planPath(const fs::path& folder) {
  return folder / kPlanFileName;
}

std::string planText(const std::vector<SlotStep>& steps) {
  std::ostringstream text;
  text << kPlanHeading << '\n';
  for (const SlotStep& step : steps) {
    if (step.kind == SlotStep::Kind::Move) {
      text << "move " << step.from << ' ' << step.to << '\n';
    } else {
      text << "swap " << step.from << ' ' << step.to << ' ' << step.fromHash << ' ' << step.toHash
           << '\n';
    }
  }
  return text.str();
}

SlotError planDamaged(const fs::path& folder) {
  return SlotError(shownPath(planPath(folder).string()) +
                   ": not a slot plan; look at the folder's images, then remove it");
}

// A name a plan may hold: a slot's, never a path or another file's.
bool isSlotName(const std::string& name) {
  return slotOfName(name).has_value();
}

std::optional<PlanState> readPlan(const fs::path& folder) {
  constexpr std::size_t kLargestPlan = std::size_t{4} * 1024 * 1024;
  const FileBytes file = readWholeFile(planPath(folder), kLargestPlan);
  if (file.status == FileBytes::Status::CannotOpen &&
      file.error == std::errc::no_such_file_or_directory) {
    return std::nullopt;
  }
  if (file.status != FileBytes::Status::Read) {
    throw SlotError(shownPath(planPath(folder).string()) + ": " + file.error.message());
  }
  std::istringstream text(std::string(file.bytes.begin(), file.bytes.end()));
  std::string line;
  if (!std::getline(text, line) || line != kPlanHeading) throw planDamaged(folder);
  PlanState plan;
  while (std::getline(text, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == kDone || word == kUndone) {
      // A step is marked only after the one before it, and undone only after it was done.
      const bool undone = word == kUndone;
      if (undone != plan.undoing || (undone ? plan.done == 0 : plan.done == plan.steps.size())) {
        throw planDamaged(folder);
      }
      plan.done = undone ? plan.done - 1 : plan.done + 1;
    } else if (word == kUndo && !plan.undoing) {
      plan.undoing = true;
    } else if ((word == "move" || word == "swap") && plan.done == 0 && !plan.undoing) {
      SlotStep step;
      step.kind = word == "move" ? SlotStep::Kind::Move : SlotStep::Kind::Swap;
      words >> step.from >> step.to;
      if (step.kind == SlotStep::Kind::Swap) words >> step.fromHash >> step.toHash;
      if (!words || !isSlotName(step.from) || !isSlotName(step.to)) throw planDamaged(folder);
      plan.steps.push_back(std::move(step));
    } else {
      throw planDamaged(folder);
    }
  }
  return plan;
}

// The plan file, written and synced whole before any image is touched; it never replaces a
// file. The temporary file it is made as holds its lock while it lives, so that no other run
// takes the plan up meanwhile (see lockLeftPlan).
void writePlan(const fs::path& folder, const std::vector<SlotStep>& steps, TemporaryFile& file) {
  const std::string shown = shownPath(planPath(folder).string());
  if (file.fd() < 0) throw SlotError(shown + ": " + file.error().message());
  const std::string text = planText(steps);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  if (const std::error_code error = writeWholeFile(file.path(), bytes)) {
    throw SlotError(shown + ": " + error.message());
  }
  if (const std::error_code error = file.moveInPlace(planPath(folder))) {
    throw SlotError(shown + ": " + error.message());
  }
}

// The left plan's file, locked for this run; none when there is no plan. SlotError when another
// run holds it: that run is carrying the plan out.
FileDescriptor lockLeftPlan(const fs::path& folder) {
  FileDescriptor plan(::open(planPath(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!plan) return plan;
  while (::flock(plan.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;  // where nothing can be locked, no other run locks it
    throw SlotError(shownPath(planPath(folder).string()) +
                    ": another run is carrying out this plan");
  }
  return plan;
}

// Adds a line to the plan file and syncs it, once the renames before it are durable.
void markPlan(const fs::path& folder, std::string_view word) {
  syncFolder(folder);
  const std::string shown = shownPath(planPath(folder).string());
  const int fd = ::open(planPath(folder).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) throw SlotError(shown + ": " + lastError().message());
  const std::string line = std::string(word) + '\n';
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                       ::fsync(fd) == 0;
  const std::error_code error = lastError();
  ::close(fd);
  if (!written) throw SlotError(shown + ": " + error.message());
}

void removePlan(const fs::path& folder) {
  if (::unlink(planPath(folder).c_str()) != 0) {
    throw SlotError(shownPath(planPath(folder).string()) + ": " + lastError().message());
  }
  syncFolder(folder);
}

std::optional<std::string> failureOf(const SlotStep& step, std::error_code error) {
  if (!error) return std::nullopt;
  return stepText(step) + ": " + error.message();
}

// Swaps through a third name, where the file system cannot swap in one step: from goes to the
// third name, to into from's place, then from into to's. A step that fails puts back the ones
// before it. A run ended part-way is taken up where it stopped: the third name tells how far.
std::optional<std::string> swapThroughThirdName(const fs::path& folder, const SlotStep& step,
                                                const SlotRenames& renames) {
  const fs::path from = folder / step.from;
  const fs::path to = folder / step.to;
  const fs::path third = folder / (std::string(kSwapPrefix) + step.from);
  if (!isNamed(third)) {
    if (auto failed = failureOf(step, renames.move(from, third))) return failed;
  }
  if (!isNamed(from)) {
    if (auto failed = failureOf(step, renames.move(to, from))) {
      static_cast<void>(renames.move(third, from));
      return failed;
    }
  }
  if (auto failed = failureOf(step, renames.move(third, to))) {
    static_cast<void>(renames.move(from, to));
    static_cast<void>(renames.move(third, from));
    return failed;
  }
  return std::nullopt;
}

// Carries out one step unless it was done before a run was ended; the reason when it fails.
std::optional<std::string> carryOut(const fs::path& folder, const SlotStep& step,
                                    const SlotRenames& renames) {
  const fs::path from = folder / step.from;
  const fs::path to = folder / step.to;
  if (step.kind == SlotStep::Kind::Move) {
    const bool fromThere = isNamed(from);
    const bool toThere = isNamed(to);
    if (!fromThere && toThere) return std::nullopt;
    if (!fromThere) return shownPath(from.string()) + ": missing";
    return failureOf(step, renames.move(from, to));
  }
  if (isNamed(folder / (std::string(kSwapPrefix) + step.from))) {
    return swapThroughThirdName(folder, step, renames);
  }
  const std::uint64_t fromHash = contentHash(from);
  const std::uint64_t toHash = contentHash(to);
  if (fromHash != step.fromHash || toHash != step.toHash) {
    if (fromHash == step.toHash && toHash == step.fromHash) return std::nullopt;
    return stepText(step) + ": the images changed since the plan was made";
  }
  const std::error_code error = renames.exchange(from, to);
  if (error == std::errc::operation_not_supported) {
    return swapThroughThirdName(folder, step, renames);
  }
  return failureOf(step, error);
}

// Undoes the done steps, last first, marking each in the plan; the plan is removed at the end.
void undo(const fs::path& folder, PlanState& plan, const SlotRenames& renames) {
  for (; plan.done > 0; --plan.done) {
    if (const auto failed = carryOut(folder, inverse(plan.steps[plan.done - 1]), renames)) {
      throw SlotError(*failed + "; the next run finishes the plan in " +
                      shownPath(planPath(folder).string()));
    }
    markPlan(folder, kUndone);
  }
  removePlan(folder);
}

// Carries out the steps not yet done; all or nothing.
void finish(const fs::path& folder, PlanState& plan, const SlotRenames& renames) {
  if (plan.undoing) {
    undo(folder, plan, renames);
    return;
  }
  for (; plan.done < plan.steps.size(); ++plan.done) {
    if (const auto failed = carryOut(folder, plan.steps[plan.done], renames)) {
      markPlan(folder, kUndo);
      undo(folder, plan, renames);
      throw SlotError(*failed + "; nothing was renamed");
    }
    markPlan(folder, kDone);
  }
  removePlan(folder);
}

// The one file in the slot; SlotError when two names stand for it.
const SlotFile* fileInSlot(const SlotFolder& folder, int slot) {
  const SlotFile* found = nullptr;
  for (const SlotFile& file : folder.files) {
    if (file.slot != slot) continue;
    if (found) {
      throw SlotError(found->name + " and " + file.name + ": two files in slot " +
                      std::to_string(slot));
    }
    found = &file;
  }
  return found;
}

// The image in the slot; SlotError when there is none or the file there is no image.
const SlotFile& imageInSlot(const SlotFolder& folder, int slot) {
  const SlotFile* file = fileInSlot(folder, slot);
  if (!file) throw SlotError(slotName(slot) + ": slot " + std::to_string(slot) + " is empty");
  if (!file->image) {
    throw SlotError(shownPath(file->name) + ": not an image; only images are moved");
  }
  return *file;
}

}  // namespace

SlotRenames SlotRenames::system() {
  return {moveWithoutReplacing, exchangeFiles};
}

std::uint64_t contentHash(const fs::path& file) {
  const FileBytes bytes = readWholeFile(file, kLargestImageSize);
  if (bytes.status != FileBytes::Status::Read) {
    throw SlotError(shownPath(file.string()) + ": " + bytes.error.message());
  }
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = kOffsetBasis;
  for (const std::uint8_t byte : bytes.bytes) hash = (hash ^ byte) * kPrime;
  return hash;
}

std::vector<SlotStep> renumberSteps(const SlotFolder& folder) {
  std::vector<SlotStep> steps;
  int next = 0;
  for (const SlotFile& file : folder.files) {
    if (!file.slot) continue;
    if (!file.image) {
      throw SlotError(shownPath(file.name) + ": not an image; renumber moves only images");
    }
    fileInSlot(folder, *file.slot);
    if (*file.slot != next) steps.push_back({SlotStep::Kind::Move, file.name, slotName(next)});
    ++next;
  }
  return steps;
}

std::vector<SlotStep> moveSteps(const SlotFolder& folder, int from, int to) {
  const SlotFile& image = imageInSlot(folder, from);
  if (from == to) return {};
  if (const SlotFile* there = fileInSlot(folder, to)) {
    throw SlotError(shownPath(there->name) + ": slot " + std::to_string(to) +
                    " is taken (img swap exchanges two slots)");
  }
  return {{SlotStep::Kind::Move, image.name, slotName(to)}};
}

std::vector<SlotStep> swapSteps(const SlotFolder& folder, int a, int b) {
  if (a == b) return {};
  const SlotFile* first = fileInSlot(folder, a);
  const SlotFile* second = fileInSlot(folder, b);
  if (!first) return second ? moveSteps(folder, b, a) : std::vector<SlotStep>{};
  if (!second) return moveSteps(folder, a, b);
  const SlotFile& one = imageInSlot(folder, a);
  const SlotFile& other = imageInSlot(folder, b);
  return {{SlotStep::Kind::Swap, one.name, other.name, contentHash(folder.pathOf(one)),
           contentHash(folder.pathOf(other))}};
}

std::string stepText(const SlotStep& step) {
  return shownPath(step.from) + (step.kind == SlotStep::Kind::Move ? " -> " : " <-> ") +
         shownPath(step.to);
}

void carryOutPlan(const fs::path& folder, const std::vector<SlotStep>& steps,
                  const SlotRenames& renames) {
  if (steps.empty()) return;
  TemporaryFile file(FileLayer::system(), folder);
  writePlan(folder, steps, file);
  PlanState plan{steps, 0, false};
  finish(folder, plan, renames);
}

std::vector<SlotStep> finishLeftPlan(const fs::path& folder, const SlotRenames& renames) {
  const FileDescriptor lock = lockLeftPlan(folder);
  std::optional<PlanState> plan = readPlan(folder);
  if (!plan) return {};
  finish(folder, *plan, renames);
  return plan->undoing ? std::vector<SlotStep>{} : plan->steps;
}

}  // namespace zem
