// The kept block definitions of a conversion: the blocks whose geometry the
// settings file asks for (A records), read from the BLOCKS section and kept
// in a scratch file for the INSERTs that replay them.
//
// A definition runs from its "BLOCK" to its "ENDBLK": in its header, the
// first group 2 names it and groups 10/20/30 give its base point; its entities
// follow from the header's first group 0 on.  A definition is kept when its
// name (not anonymous, "*") finds an A record by the name rule of the
// settings file; of its entities, the groups that the entity reader uses are
// kept, in order, each as its code and its value line.  The index finds a
// definition by its name (as the lookups compare it: at most 31
// characters); the first definition of a name wins.
//
// The store outlives the readings of the drawing: a later reading finds the
// definitions kept by the first and only marks them as seen again.  An
// INSERT finds a definition only once the reading has passed it, so every
// reading converts alike.  Memory stays bounded: the entities are in the
// scratch file (read back through its page cache), the index holds one small
// entry per kept name.  Callers guarantee that the tables outlive the store.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "dxf/group_pair.h"
#include "io/line_reader.h"
#include "io/paged_scratch.h"
#include "settings/tables.h"

namespace dxftzp {

struct BlockDefinition {
    char name[kNameChars + 1];
    double baseX, baseY, baseZ;
    uint64_t offset, size;  // its pairs in the scratch file
    uint64_t entities;      // the entities kept (their group 0 pairs)
    uint32_t reading;       // the last reading of the drawing that passed it
};

enum class BlockHeader { Outside, Header, Keeping, Passing };

struct BlockStore {
    PagedScratch file;
    MappingTables* tables = nullptr;
    std::vector<BlockDefinition> definitions;
    std::vector<uint32_t> slots;  // by name: definition index + 1; 0 is empty
    uint32_t reading = 0;
    uint64_t placed = 0;  // entities placed from definitions in this reading (block_replay.h)
    uint64_t budget = 0;  // the most that a reading may place
    // The definition being read in the BLOCKS section.
    BlockHeader state = BlockHeader::Outside;
    BlockDefinition pending{};
    bool named = false;
    bool wanted = false;
    int32_t keeping = -1;
};

// Takes over an open, empty scratch file; a reading may place `budget` entities.
void openBlockStore(BlockStore& store, std::FILE* file, MappingTables& tables, uint64_t budget);

// A new reading of the drawing begins: no definition has been passed yet,
// no entity placed.
void beginBlockReading(BlockStore& store);

// Whether a pair of this group code in the BLOCKS section matters to the store.
bool blockStoreUses(const BlockStore& store, int32_t code);

// One pair of the BLOCKS section (its "ENDSEC" included).
void collectBlocksValue(BlockStore& store, const GroupPair& pair);

// The kept definition that an INSERT's group 2 names, if this reading has
// passed it; -1 otherwise.
int32_t findKeptDefinition(BlockStore& store, std::string_view valueLine);

// Reading a kept definition's pairs back, in order.
struct StoredPairs {
    uint64_t at, end;
    char line[kMaxLineChars + 2];  // the value line of the pair last read, NUL-terminated
};

StoredPairs storedPairsOf(const BlockDefinition& definition);

// The next pair; false at the definition's end or when the file failed.
bool nextStoredPair(BlockStore& store, StoredPairs& pairs, GroupPair& pair);

}  // namespace dxftzp
