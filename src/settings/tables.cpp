#include "settings/tables.h"

#include <cstring>

#include "base/words.h"

namespace dxftzp {

// Only the counts: an entry is zeroed as it is appended and nothing reads
// past a table's count, and a cache of no count yet clears its slots at its
// first lookup.  Clearing the 75 KB of every table at every run cost more
// than the reading of a small drawing.
void resetTables(MappingTables& t) {
    t.layerCount = t.lineTypeCount = t.blockCount = t.geometryCount = 0;
    t.pointTypeForPoints = 0;
    for (LookupCache* c : {&t.layerCache, &t.lineTypeCache, &t.blockCache, &t.geometryCache}) {
        c->count = ~0u;
        c->used = 0;
    }
}

void setEntryName(char (&field)[kNameChars + 1], std::string_view name) {
    std::size_t n = name.size() < kNameChars ? name.size() : kNameChars;
    std::memcpy(field, name.data(), n);
    field[n] = '\0';
}

std::string_view lookupKey(std::string_view line) {
    std::size_t n = line.empty() ? 0 : line.size() - 1;
    return line.substr(0, n < kNameChars ? n : kNameChars);
}

namespace {

// The one capacity check of all tables: message 9 with the table's noun.
// `sharing` entries of another table count against the same capacity.
template <class Entry, std::size_t N>
Entry& appendEntry(Entry (&table)[N], uint32_t& count, const char* noun, Console& console,
                   uint32_t sharing = 0) {
    if (count + sharing >= N) {
        MessageArgs a;
        a.text = noun;
        a.count = static_cast<unsigned>(N);
        exitWithMessage(console, kMsgTooManyNames, a);
    }
    Entry& e = table[count++];
    e = Entry{};
    return e;
}

// The noun of message 9 for the block table, which A and B records share.
const char* const kBlocksNoun =
    "Bl\xF6"
    "cke";

template <class Entry>
int32_t exactIndex(const Entry* table, uint32_t count, const char* name) {
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

LayerEntry& addLayer(MappingTables& t, Console& console) {
    return appendEntry(t.layerTable, t.layerCount, "Layer", console);
}
LineTypeEntry& addLineType(MappingTables& t, Console& console) {
    return appendEntry(t.lineTypeTable, t.lineTypeCount, "Linientypen", console);
}
BlockEntry& addBlock(MappingTables& t, Console& console) {
    return appendEntry(t.blockTable, t.blockCount, kBlocksNoun, console, t.geometryCount);
}
GeometryBlockEntry& addGeometryBlock(MappingTables& t, Console& console) {
    return appendEntry(t.geometryTable, t.geometryCount, kBlocksNoun, console, t.blockCount);
}

namespace {

// The position of the entry of this name (cut to kNameChars), appended by
// `add` when there is none.
template <class Entry, class Add>
uint32_t collectNamed(const Entry* table, const uint32_t& count, std::string_view name, Add add) {
    Entry entry{};
    setEntryName(entry.name, name);
    int32_t at = exactIndex(table, count, entry.name);
    if (at >= 0) return static_cast<uint32_t>(at);
    add() = entry;
    return count - 1;
}

}  // namespace

uint32_t collectLineType(MappingTables& t, std::string_view name, Console& console) {
    return collectNamed(t.lineTypeTable, t.lineTypeCount, name,
                        [&]() -> LineTypeEntry& { return addLineType(t, console); });
}

uint32_t collectBlock(MappingTables& t, std::string_view name, Console& console) {
    return collectNamed(t.blockTable, t.blockCount, name,
                        [&]() -> BlockEntry& { return addBlock(t, console); });
}

int32_t namedLayerIndex(const MappingTables& t, const char* name) {
    return exactIndex(t.layerTable, t.layerCount, name);
}

template <class Entry>
int32_t findIndexByName(std::string_view line, const Entry* table, uint32_t count) {
    std::string_view key = lookupKey(line);
    // An entry of exactly this name wins over every entry that only begins
    // with it, wherever it stands: WAND finds WAND, not an earlier WANDFLIESE.
    for (uint32_t i = 0; i < count; ++i)
        if (std::string_view(table[i].name) == key) return static_cast<int32_t>(i);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = table[i].name;
        if (std::strncmp(name, key.data(), key.size()) == 0 && std::strlen(name) >= key.size())
            return static_cast<int32_t>(i);
    }
    return -1;
}

template int32_t findIndexByName(std::string_view, const LayerEntry*, uint32_t);
template int32_t findIndexByName(std::string_view, const LineTypeEntry*, uint32_t);
template int32_t findIndexByName(std::string_view, const BlockEntry*, uint32_t);
template int32_t findIndexByName(std::string_view, const GeometryBlockEntry*, uint32_t);

namespace {

// Every byte of the key counts, through its covering words; the length is
// mixed in first.
uint32_t hashKey(std::string_view key) {
    uint64_t h = (key.size() + 1) * 0x9E3779B97F4A7C15ull;
    visitCoveringWords(
        key.size(),
        [&h](uint64_t word) {
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
            return true;
        },
        key.data());
    return static_cast<uint32_t>(h ^ (h >> 29));
}

template <class Entry>
int32_t cachedFind(LookupCache& cache, std::string_view line, const Entry* table, uint32_t count) {
    if (cache.count != count) {
        // The table changed: answers found for the old count may be wrong now.
        for (LookupCache::Slot& s : cache.slots) s.used = false;
        cache.count = count;
        cache.used = 0;
    }
    std::string_view key = lookupKey(line);
    constexpr uint32_t kMask = LookupCache::kSlots - 1;
    static_assert((LookupCache::kSlots & kMask) == 0, "a power of two");
    uint32_t at = hashKey(key) & kMask;
    for (;; at = (at + 1) & kMask) {
        const LookupCache::Slot& s = cache.slots[at];
        if (!s.used) break;  // never full: at most half the slots are used
        if (s.keyLength == key.size() && equalBytes(s.key, key.data(), key.size())) return s.index;
    }
    int32_t index = findIndexByName(line, table, count);
    if (cache.used < LookupCache::kSlots / 2) {
        LookupCache::Slot& s = cache.slots[at];
        s.used = true;
        s.index = index;
        s.keyLength = static_cast<uint8_t>(key.size());
        std::memcpy(s.key, key.data(), key.size());
        ++cache.used;
    }
    return index;
}

}  // namespace

int32_t findLayerIndex(MappingTables& t, std::string_view line) {
    return cachedFind(t.layerCache, line, t.layerTable, t.layerCount);
}
int32_t findLineTypeIndex(MappingTables& t, std::string_view line) {
    return cachedFind(t.lineTypeCache, line, t.lineTypeTable, t.lineTypeCount);
}
int32_t findBlockIndex(MappingTables& t, std::string_view line) {
    return cachedFind(t.blockCache, line, t.blockTable, t.blockCount);
}
int32_t findGeometryBlockIndex(MappingTables& t, std::string_view line) {
    return cachedFind(t.geometryCache, line, t.geometryTable, t.geometryCount);
}

uint32_t findBlockPointType(MappingTables& t, std::string_view line) {
    int32_t i = findBlockIndex(t, line);
    return i < 0 ? 0 : t.blockTable[i].pointType;
}

}  // namespace dxftzp
