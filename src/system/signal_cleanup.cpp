#include "system/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace zem {
namespace {

// A signal handler may read these at any moment, so a slot is filled before it is marked in
// use and marked free before it is reused. A handful is plenty: one write and one child at a
// time.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kPathBytes = 4096;

struct PathSlot {
  std::atomic<bool> used{false};
  char path[kPathBytes] = {};
};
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
    bool expected = false;
    PathSlot& slot = paths[i];
    // Claimed with the path still empty and its first byte written last, so the handler never
    // sees a half-written one.
    if (!slot.used.compare_exchange_strong(expected, true)) continue;
    slot.path[0] = '\0';
    std::memcpy(slot.path + 1, text.c_str() + 1, text.size());
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.path[0] = text.front();
    slot_ = static_cast<int>(i);
    return;
  }
}

RemoveOnSignal::~RemoveOnSignal() {
  if (slot_ < 0) return;
  PathSlot& slot = paths[static_cast<std::size_t>(slot_)];
  slot.path[0] = '\0';
  slot.used.store(false);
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
    if (slot.used.load() && slot.path[0] != '\0') ::unlink(slot.path);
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
