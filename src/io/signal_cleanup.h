// Files removed when the program is interrupted: SIGINT, SIGTERM or SIGHUP
// during a run remove the temporary files it has named (the temporary file
// of PLAN.TZP or PLAN.INS) and end the process with exit code 128 + the
// signal's number.  Scratch files need nothing: they have no name once open.
//
// The handler does only what a signal handler may: it unlinks the names of
// a fixed table and calls _exit.  Files register their names in the table
// whether or not the handler is installed; only the program's main installs
// it (installSignalCleanup), so that tests and fuzzers that run the
// converter in their own process keep their signals.  The table holds
// kSignalCleanupSlots names at once (runs in several threads each hold at
// most a few); a name that finds no free slot, or is longer than a slot, is
// not removed on a signal.
#pragma once

#include <csignal>

namespace dxftzp {

constexpr int kSignalCleanupSlots = 16;

// Installs the handler for SIGINT, SIGTERM and SIGHUP, except for a signal
// that the process was started with ignored (nohup, a background job).
void installSignalCleanup();

// Registers `path` for removal on a signal; the slot, or -1 when none was
// free.  Callers unregister the slot before the name goes away or is
// renamed.
int registerForCleanup(const char* path);
void unregisterCleanup(int slot);

// Holds off the three signals for its scope, so that a file is created and
// then named in the table, or created and unlinked, with no signal between.
struct SignalsHeld {
    sigset_t previous;
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace dxftzp
