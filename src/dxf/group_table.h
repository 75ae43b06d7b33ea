// Tables of the groups a section handles: for each group code, the modes of
// the run that use it and its handler, built from one list, so that which
// groups are read and how they are handled cannot drift apart.
//
// The value lines of groups that no handler of the run's mode uses may be
// passed over unread.  Codes outside 0..kGroupCodes-1 are used by no
// section.  Callers guarantee that a handler is only called for a code the
// mode uses (`handle` tests it; `handleUsed` is for a pair whose code `uses`
// has just accepted).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dxf/group_pair.h"

namespace dxftzp {

// The modes of a run, as bits: which of them use a group.
enum RunMode : uint8_t {
    kGenerating = 1,  // settings generation: names are collected
    kConverting = 2,  // conversion: entities are converted
    kAllModes = kGenerating | kConverting,
};

constexpr std::size_t kGroupCodes = 256;

// A handler: true when the pair ended its section.
template <class Context>
using GroupHandler = bool (*)(Context&, const GroupPair&);

template <class Context>
struct GroupUse {
    int32_t code;
    uint8_t modes;
    GroupHandler<Context> handler;
};

template <class Context>
struct GroupTable {
    uint8_t modes[kGroupCodes] = {};
    GroupHandler<Context> handlers[kGroupCodes] = {};

    template <std::size_t N>
    constexpr explicit GroupTable(const GroupUse<Context> (&uses)[N]) {
        for (const GroupUse<Context>& u : uses) {
            modes[u.code] = u.modes;
            handlers[u.code] = u.handler;
        }
    }

    constexpr bool uses(unsigned mode, int32_t code) const {
        return static_cast<uint32_t>(code) < kGroupCodes && (modes[code] & mode) != 0;
    }

    // Handles a pair whose code the mode uses; any other pair changes nothing.
    bool handle(unsigned mode, Context& context, const GroupPair& pair) const {
        return uses(mode, pair.code) && handlers[pair.code](context, pair);
    }

    // Handles a pair whose code `uses` has accepted for the mode already: a
    // walk that asks before it reads the value line need not ask twice.
    bool handleUsed(Context& context, const GroupPair& pair) const {
        return handlers[pair.code](context, pair);
    }
};

}  // namespace dxftzp
