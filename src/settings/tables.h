// The three mapping tables (layers, line types, blocks), the point type of
// POINT entities, the entries' one way into their tables, and the lookups by
// name.  Beside the block table, the blocks whose geometry is wanted (the A
// records of the settings file): they share the block table's capacity, and
// the block lookups never see them.
//
// An entry enters its table only through addLayer, addLineType, addBlock or
// addGeometryBlock, which end the run with message 9 when the table is at
// its capacity.  In
// settings generation a collected name equal to one already in its table
// (both cut to kNameChars characters) is not added again.
//
// A lookup takes a value line of the drawing as read, line end included.  It
// compares the line without its last character (the line end, when it has
// one), at most kNameChars characters of it, with each entry's name: the
// first entry whose name equals it wins; when there is none, the first entry
// whose name begins with it.  So a drawing name may be a beginning of an
// entry's name (WAND finds WANDFLIESE when no entry is named WAND), and a line
// holding only its line end finds the first entry of an empty name, or else
// entry 0.  Answers are cached per table: the same line gives the same answer
// as long as the table's count does not change, so the cache of a table is
// emptied whenever its count has changed (in settings generation the tables
// grow while entities are read, and an entry added later may be the one that
// equals a name).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/messages.h"

namespace dxftzp {

constexpr std::size_t kNameChars = 31;
constexpr uint32_t kLayerCapacity = 256;
constexpr uint32_t kLineTypeCapacity = 256;
constexpr uint32_t kBlockCapacity = 200;

struct LayerEntry {
    char name[kNameChars + 1];
    uint32_t level;
    uint32_t lineType;
    uint32_t colour;
};

struct LineTypeEntry {
    char name[kNameChars + 1];
    uint32_t lineType;
};

struct BlockEntry {
    char name[kNameChars + 1];
    uint32_t pointType;
};

// A block whose INSERTs are converted as the entities of its definition.
struct GeometryBlockEntry {
    char name[kNameChars + 1];
};

// The lookup answers for one table: open addressing over the compared part
// of the line, filled at most half; beyond that, answers are not kept.
struct LookupCache {
    static constexpr uint32_t kSlots = 256;
    uint32_t count;  // the table's count the answers belong to; ~0 = none yet
    uint32_t used;   // slots in use
    struct Slot {
        int32_t index;
        bool used;
        uint8_t keyLength;
        char key[kNameChars];
    } slots[kSlots];
};

struct MappingTables {
    LayerEntry layerTable[kLayerCapacity];
    uint32_t layerCount;
    LineTypeEntry lineTypeTable[kLineTypeCapacity];
    uint32_t lineTypeCount;
    BlockEntry blockTable[kBlockCapacity];
    uint32_t blockCount;
    uint32_t pointTypeForPoints;
    // Counted against kBlockCapacity together with blockCount.
    GeometryBlockEntry geometryTable[kBlockCapacity];
    uint32_t geometryCount;
    LookupCache layerCache, lineTypeCache, blockCache, geometryCache;
};

// Empties the tables and their caches.  The bytes of the entries are left as
// they are: every entry is zeroed as it is appended, and only the entries
// below a table's count are of the table.
void resetTables(MappingTables& tables);

// Copies a name, cut to kNameChars characters, into an entry's name field.
void setEntryName(char (&field)[kNameChars + 1], std::string_view name);

// Appends a zeroed entry to its table and returns it; message 9 when the
// table is full.
LayerEntry& addLayer(MappingTables& t, Console& console);
LineTypeEntry& addLineType(MappingTables& t, Console& console);
BlockEntry& addBlock(MappingTables& t, Console& console);
GeometryBlockEntry& addGeometryBlock(MappingTables& t, Console& console);

// Settings generation: the position of the entry of this name (cut to
// kNameChars), appended with its proposed numbers all 0 when there is none.
uint32_t collectLineType(MappingTables& t, std::string_view name, Console& console);
uint32_t collectBlock(MappingTables& t, std::string_view name, Console& console);
// The position of the layer entry whose name is exactly `name`, or -1.
int32_t namedLayerIndex(const MappingTables& t, const char* name);

// The part of a value line that a lookup compares.
std::string_view lookupKey(std::string_view line);

// The position of the entry that the line finds, or -1.
int32_t findLayerIndex(MappingTables& t, std::string_view line);
int32_t findLineTypeIndex(MappingTables& t, std::string_view line);
int32_t findBlockIndex(MappingTables& t, std::string_view line);
int32_t findGeometryBlockIndex(MappingTables& t, std::string_view line);

// The point type of the block entry that the line finds, or 0.
uint32_t findBlockPointType(MappingTables& t, std::string_view line);

// The uncached rule itself, over any entry type with a `name` field.
template <class Entry>
int32_t findIndexByName(std::string_view line, const Entry* table, uint32_t count);

}  // namespace dxftzp
