#include "system/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace zem {
namespace {

// A signal handler may read these at any moment, on any thread, while another thread (the
// journal's writer) fills or frees a slot. A slot's path is written while the slot is only
// claimed, and published by the release store that makes it ready; the handler takes a ready
// slot (acquire) while it reads the path, and a slot is freed only when ready, so the handler
// never sees a half-written path nor one being written over. Lock-free atomics are all a
// handler may touch. A handful of slots is plenty: a few writes at a time.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kPathBytes = 4096;

enum class SlotState {
  Free,
  Claimed,  ///< its path is being written
  Ready,    ///< its path is to be removed on a signal
  InUse,    ///< a signal handler reads its path now
};

struct PathSlot {
  std::atomic<SlotState> state{SlotState::Free};
  char path[kPathBytes] = {};
};
static_assert(std::atomic<SlotState>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);

struct GroupSlot {
  std::atomic<pid_t> group{0};
};

std::array<PathSlot, kSlots> paths;
std::array<GroupSlot, kSlots> groups;

// Installed with SA_RESETHAND: raised again, the signal does what it would have done.
void cleanUpAndEnd(int signal) {
  cleanUpOnSignal();
  ::raise(signal);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.empty() || text.size() >= kPathBytes) return;
  for (std::size_t i = 0; i < kSlots; ++i) {
    PathSlot& slot = paths[i];
    SlotState expected = SlotState::Free;
    if (!slot.state.compare_exchange_strong(expected, SlotState::Claimed,
                                            std::memory_order_acquire)) {
      continue;
    }
    std::memcpy(slot.path, text.c_str(), text.size() + 1);
    slot.state.store(SlotState::Ready, std::memory_order_release);
    slot_ = static_cast<int>(i);
    return;
  }
}

RemoveOnSignal::~RemoveOnSignal() {
  if (slot_ < 0) return;
  std::atomic<SlotState>& state = paths[static_cast<std::size_t>(slot_)].state;
  // A handler on another thread holds it only for one unlink.
  SlotState expected = SlotState::Ready;
  while (!state.compare_exchange_weak(expected, SlotState::Free, std::memory_order_acq_rel)) {
    expected = SlotState::Ready;
  }
}

EndGroupOnSignal::EndGroupOnSignal(pid_t group) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    pid_t expected = 0;
    if (groups[i].group.compare_exchange_strong(expected, group)) {
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

EndGroupOnSignal::~EndGroupOnSignal() {
  if (slot_ >= 0) groups[static_cast<std::size_t>(slot_)].group.store(0);
}

void cleanUpOnSignal() noexcept {
  for (PathSlot& slot : paths) {
    SlotState expected = SlotState::Ready;
    if (slot.state.compare_exchange_strong(expected, SlotState::InUse, std::memory_order_acquire)) {
      ::unlink(slot.path);
      slot.state.store(SlotState::Ready, std::memory_order_release);
    }
  }
  for (GroupSlot& slot : groups) {
    const pid_t group = slot.group.load();
    if (group > 0) ::kill(-group, SIGKILL);
  }
}

void cleanUpOnEndingSignals() {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = cleanUpAndEnd;
    // One ending at a time: no other signal breaks into the clean-up.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace zem
