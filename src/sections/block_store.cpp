/*
 * Collects wanted block definitions from the BLOCKS section into a scratch file and reads them
 * back pair by pair. collectBlocksValue drives a small state machine: "BLOCK" opens a header, the
 * next group 0 decides between keeping and passing over, and "ENDBLK" or "ENDSEC" closes the
 * definition. Kept definitions are found through a hash index over their names. Each carries the
 * number of the last reading that passed it, so beginBlockReading must run before every reading of
 * the drawing. storedPairsOf and nextStoredPair then walk the byte range of one definition.
 */
#include "sections/block_store.h"

#include <cstring>

#include "dxf/numbers.h"
#include "sections/entity_reader.h"

namespace dxftzp {

namespace {

// A kept pair in the scratch file: its code, the length of its value line,
// then the value line itself.
constexpr std::size_t kPairHead = sizeof(int32_t) + sizeof(uint16_t);

uint32_t hashName(std::string_view name) {
    // The 32-bit FNV-1a hash; the product wraps by design, and the cast keeps the result the same
    // whether char is signed or not.
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// The slot of this name: where its definition is, or the empty slot where it would go.
uint32_t& slotOf(BlockStore& s, std::string_view name) {
    // The mask works because the slot count is a power of two (64, then doubled). Probing moves on
    // by one slot and is sure to end, as at least half the slots are empty. The table itself must
    // not be empty, which findByName tests and addDefinition sees to.
    const uint32_t mask = static_cast<uint32_t>(s.slots.size() - 1);
    for (uint32_t at = hashName(name) & mask;; at = (at + 1) & mask) {
        uint32_t& slot = s.slots[at];
        if (slot == 0 || s.definitions[slot - 1].name == name) return slot;
    }
}

int32_t findByName(BlockStore& s, std::string_view name) {
    if (s.slots.empty()) return -1;
    // An empty slot holds 0, which becomes -1 here, the value for "not found".
    return static_cast<int32_t>(slotOf(s, name)) - 1;
}

// Adds the pending definition to the index; at most half the slots are used.
int32_t addDefinition(BlockStore& s) {
    // The first definition creates 64 slots; the 33rd gives 66 > 64 and doubles them to 128. All
    // names are then entered again, because their places depend on the mask.
    if (2 * (s.definitions.size() + 1) > s.slots.size()) {
        s.slots.assign(s.slots.empty() ? 64 : 2 * s.slots.size(), 0);
        for (std::size_t i = 0; i < s.definitions.size(); ++i)
            slotOf(s, s.definitions[i].name) = static_cast<uint32_t>(i + 1);
    }
    s.definitions.push_back(s.pending);
    // The size after push_back is the new index plus one, just what a slot stores.
    slotOf(s, s.pending.name) = static_cast<uint32_t>(s.definitions.size());
    return static_cast<int32_t>(s.definitions.size() - 1);
}

void endDefinition(BlockStore& s) {
    if (s.keeping >= 0) {
        BlockDefinition& d = s.definitions[static_cast<std::size_t>(s.keeping)];
        // The file's growth since the header ended is the definition's size. This holds because
        // pairs are appended for one definition at a time.
        d.size = pagedSize(s.file) - d.offset;
    }
    s.keeping = -1;
    s.state = BlockHeader::Outside;
}

void startHeader(BlockStore& s) {
    s.pending = BlockDefinition{};
    s.named = false;
    s.wanted = false;
    s.state = BlockHeader::Header;
}

// The header is complete: keep the definition, or pass it over.
void endHeader(BlockStore& s) {
    s.state = BlockHeader::Passing;
    // An unwanted block, or one without a name, stays in Passing, where only group 0 pairs matter.
    if (!s.wanted) return;
    int32_t found = findByName(s, s.pending.name);
    if (found >= 0) {
        // Kept by an earlier reading: passed again.  Or a second definition of the name.
        s.definitions[static_cast<std::size_t>(found)].reading = s.reading;
        return;
    }
    s.pending.offset = pagedSize(s.file);
    s.pending.reading = s.reading;
    s.keeping = addDefinition(s);
    s.state = BlockHeader::Keeping;
}

void keepPair(BlockStore& s, const GroupPair& pair) {
    // The fields are copied one by one, so no padding is stored: the head takes 6 bytes, and a
    // pair with the value line "LINE\n" takes 11.
    unsigned char head[kPairHead];
    int32_t code = pair.code;
    uint16_t length = static_cast<uint16_t>(pair.length);
    std::memcpy(head, &code, sizeof code);
    std::memcpy(head + sizeof code, &length, sizeof length);
    appendPaged(s.file, head, sizeof head);
    appendPaged(s.file, pair.valueLine, pair.length);
}

void headerValue(BlockStore& s, const GroupPair& pair) {
    switch (pair.code) {
        case 2:
            // Only the first group 2 names the block; later ones in the header are ignored.
            if (s.named) break;
            s.named = true;
            setEntryName(s.pending.name, lookupKey(pair.value()));
            s.wanted =
                pair.valueLine[0] != '*' && findGeometryBlockIndex(*s.tables, pair.value()) >= 0;
            break;
        case 10:
            parseDouble(pair.valueLine, pair.length, s.pending.baseX);
            break;
        case 20:
            parseDouble(pair.valueLine, pair.length, s.pending.baseY);
            break;
        case 30:
            parseDouble(pair.valueLine, pair.length, s.pending.baseZ);
            break;
        default:
            break;
    }
}

}  // namespace

void openBlockStore(BlockStore& s, std::FILE* file, MappingTables& tables, uint64_t budget) {
    openPagedScratch(s.file, file);
    s.tables = &tables;
    s.budget = budget;
}

void beginBlockReading(BlockStore& s) {
    // Raising the number makes all definitions from earlier readings count as not yet passed,
    // without touching them.
    ++s.reading;
    s.placed = 0;
    s.state = BlockHeader::Outside;
    s.keeping = -1;
}

bool blockStoreUses(const BlockStore& s, int32_t code) {
    switch (s.state) {
        case BlockHeader::Header:
            return code == 0 || code == 2 || code == 10 || code == 20 || code == 30;
        case BlockHeader::Keeping:
            return entityGroupUsed(kConverting, code);
        case BlockHeader::Outside:
        case BlockHeader::Passing:
            return code == 0;
    }
    return false;
}

void collectBlocksValue(BlockStore& s, const GroupPair& pair) {
    if (pair.code != 0) {
        if (s.state == BlockHeader::Header) headerValue(s, pair);
        if (s.state == BlockHeader::Keeping) keepPair(s, pair);
        return;
    }
    // This comes first because the group 0 that ends the header may itself begin the first entity:
    // endHeader can switch to Keeping, and the same pair is then stored and counted below.
    if (s.state == BlockHeader::Header) endHeader(s);
    if (beginsWith(pair, "ENDBLK") || beginsWith(pair, "ENDSEC")) {
        endDefinition(s);
    } else if (beginsWith(pair, "BLOCK")) {
        endDefinition(s);  // one without its "ENDBLK"
        startHeader(s);
    } else if (s.state == BlockHeader::Keeping) {
        keepPair(s, pair);
        ++s.definitions[static_cast<std::size_t>(s.keeping)].entities;
    }
}

int32_t findKeptDefinition(BlockStore& s, std::string_view valueLine) {
    int32_t found = findByName(s, lookupKey(valueLine));
    // A definition known from an earlier reading is refused until this reading has passed it too.
    if (found < 0 || s.definitions[static_cast<std::size_t>(found)].reading != s.reading) return -1;
    return found;
}

StoredPairs storedPairsOf(const BlockDefinition& d) {
    StoredPairs p;
    p.at = d.offset;
    p.end = d.offset + d.size;
    p.line[0] = '\0';
    return p;
}

bool nextStoredPair(BlockStore& s, StoredPairs& p, GroupPair& pair) {
    if (p.at >= p.end || s.file.failed) return false;
    std::size_t available = 0;
    const unsigned char* bytes = pagedBytesAt(s.file, p.at, available);
    unsigned char head[kPairHead];
    int32_t code;
    uint16_t length;
    // The head is taken straight from the cached bytes if they hold all of it; a head that runs
    // past them, say with 4 of its 6 bytes available, is read by readPaged. The value line below
    // is handled the same way.
    if (available >= kPairHead) {
        std::memcpy(head, bytes, kPairHead);
    } else {
        readPaged(s.file, p.at, head, kPairHead);
    }
    std::memcpy(&code, head, sizeof code);
    std::memcpy(&length, head + sizeof code, sizeof length);
    if (length >= sizeof p.line) length = 0;  // only after a failed read
    if (available >= kPairHead + length) {
        std::memcpy(p.line, bytes + kPairHead, length);
    } else {
        readPaged(s.file, p.at + kPairHead, p.line, length);
    }
    p.line[length] = '\0';
    // The position moves on before the pair is handed out, so a nested replay can use the same
    // file in between. The pair points into p.line and is valid until the next call with the same
    // p.
    p.at += kPairHead + length;
    // Checked after both reads, so that no pair made of unread bytes reaches the entity reader.
    if (s.file.failed) return false;
    pair = GroupPair{code, p.line, length};
    return true;
}

}  // namespace dxftzp
