/*
 * A fixed table of paths links the normal code to a signal handler without locks. Registering
 * claims a free slot, copies the path and then publishes it through the slot's state; the handler
 * unlinks the published paths and exits at once. SignalsHeld blocks the same signals around steps
 * that must not be separated from their table entry.
 */
#include "io/signal_cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace dxftzp {

namespace {

constexpr std::size_t kSlotPathBytes = 4096;
enum SlotState : int { kFree = 0, kFilling = 1, kNamed = 2 };

struct CleanupSlot {
    std::atomic<int> state{kFree};
    char path[kSlotPathBytes];
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

CleanupSlot slots[kSignalCleanupSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t heldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    return set;
}

extern "C" void removeAndExit(int signal) {
    // A slot in kFilling is skipped, as its path may be half copied; the acquire load pairs with
    // the release store in registerForCleanup, so a path seen as kNamed is complete.
    for (CleanupSlot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == kNamed) ::unlink(slot.path);
    ::_exit(128 + signal);
}

}  // namespace

void installSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = removeAndExit;
    action.sa_mask = heldSignals();  // one cleanup at a time
    for (int s : kSignals) {
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

int registerForCleanup(const char* path) {
    std::size_t length = std::strlen(path);
    if (length >= kSlotPathBytes) return -1;
    for (int i = 0; i < kSignalCleanupSlots; ++i) {
        int expected = kFree;
        // The exchange lets a single thread claim the slot; a loser tries the next one.
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(kNamed, std::memory_order_release);
        return i;
    }
    return -1;
}

void unregisterCleanup(int slot) {
    if (slot >= 0 && slot < kSignalCleanupSlots)
        slots[slot].state.store(kFree, std::memory_order_release);
}

SignalsHeld::SignalsHeld() {
    sigset_t held = heldSignals();
    pthread_sigmask(SIG_BLOCK, &held, &previous);
}

SignalsHeld::~SignalsHeld() {
    // Restoring the saved mask, rather than unblocking, keeps the signals blocked when scopes
    // nest.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace dxftzp
