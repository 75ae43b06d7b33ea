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
};

// Whether a pair of this group code can have any effect in the TABLES or
// BLOCKS section as the machine stands; the value lines of all others may be
// passed over unread.  Outside a table every value line counts.
inline bool tablesUseGroup(const SymbolCollector& c, int32_t code) {
    if (c.state != TableState::InTable) return true;
    return code == 0 || (c.collect && (code == 2 || code == 6));
}
inline bool blocksUseGroup(const SymbolCollector& c, int32_t code) {
    return code == 0 || (c.collect && code == 2);
}

bool handleTablesValue(SymbolCollector& c, MappingTables& t, const GroupPair& pair,
                       Console& console);
bool handleBlocksValue(SymbolCollector& c, MappingTables& t, const GroupPair& pair,
                       Console& console);

void countLineType(MappingTables& t, std::string_view name, Console& console);

}  // namespace dxftzp
