// The TABLES and BLOCKS sections: in settings generation, the names of the
// drawing's line types, layers and blocks are collected into the mapping
// tables; in conversion mode both sections are only followed to their ends.
//
// The table machine lives for the whole reading of the drawing (a second
// TABLES section starts between tables).  A layer is counted at its group 6,
// a line type at its group 2, a block at every group 2 of the BLOCKS section
// whose name does not begin with "*".  A name equal to one already counted
// in its table is not counted again; a name beyond a table's capacity ends
// the run with message 9.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/messages.h"
#include "dxf/group_pair.h"
#include "dxf/group_table.h"
#include "settings/tables.h"

namespace dxftzp {

enum class TableState {
    AwaitingTable,      // waiting for the first "TABLE" of the drawing
    AwaitingTableName,  // between tables: waiting for a table name or "ENDSEC"
    InTable,            // inside one table: waiting for its "ENDTAB"
};

enum class TableKind { NoTable, Vport, Ltype, Layer, Style, View, Dimstyle, Ucs, Appid };

struct SymbolCollector {
    bool collect = false;  // settings generation: names go into the tables
    TableState state = TableState::AwaitingTable;
    TableKind kind = TableKind::NoTable;
    LayerEntry pendingLayer{};  // named at its group 2, counted at its group 6
    bool pendingNamed = false;
    MappingTables* tables = nullptr;
    Console* console = nullptr;
};

inline unsigned collectorMode(const SymbolCollector& c) {
    return c.collect ? kGenerating : kConverting;
}

// The groups inside a table (0 in both modes, 2 and 6 in settings
// generation) and in the BLOCKS section (0 in both, 2 in generation).
extern const GroupTable<SymbolCollector> kTableGroups;
extern const GroupTable<SymbolCollector> kBlockGroups;

// Whether a pair of this group code can have any effect in the TABLES or
// BLOCKS section as the machine stands; the value lines of all others may be
// passed over unread.  Outside a table every value line counts.
inline bool tablesUseGroup(const SymbolCollector& c, int32_t code) {
    return c.state != TableState::InTable || kTableGroups.uses(collectorMode(c), code);
}
inline bool blocksUseGroup(const SymbolCollector& c, int32_t code) {
    return kBlockGroups.uses(collectorMode(c), code);
}

// Handle one pair of the section; true when it ended the section.
bool handleTablesValue(SymbolCollector& c, const GroupPair& pair);
inline bool handleBlocksValue(SymbolCollector& c, const GroupPair& pair) {
    return kBlockGroups.handle(collectorMode(c), c, pair);
}

}  // namespace dxftzp
