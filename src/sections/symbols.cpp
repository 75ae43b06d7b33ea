#include "sections/symbols.h"

namespace dxftzp {

namespace {

struct TableName {
    std::string_view keyword;
    TableKind kind;
};

// Tried in this order, each over its own length.
constexpr TableName kTableNames[] = {
    {"VPORT", TableKind::Vport}, {"LTYPE", TableKind::Ltype},       {"LAYER", TableKind::Layer},
    {"STYLE", TableKind::Style}, {"VIEW", TableKind::View},         {"DIMSTYLE", TableKind::Dimstyle},
    {"UCS", TableKind::Ucs},     {"APPID", TableKind::Appid},
};

void handleInTable(SymbolCollector& c, MappingTables& t, const GroupPair& pair,
                   Console& console) {
    if (pair.code == 0) {
        if (beginsWith(pair, "ENDTAB")) c.state = TableState::AwaitingTableName;
        return;
    }
    if (!c.collect) return;
    if (pair.code == 2 && c.kind == TableKind::Ltype) {
        collectLineType(t, withoutLineEnd(pair), console);
    } else if (pair.code == 2 && c.kind == TableKind::Layer) {
        setEntryName(c.pendingLayer.name, withoutLineEnd(pair));
        c.pendingLayer.level = t.layerCount;
        c.pendingNamed = true;
    } else if (pair.code == 6 && c.kind == TableKind::Layer) {
        // A record without a name counts the fresh entry as it stands.
        if (c.pendingNamed) {
            collectLayer(t, c.pendingLayer, console);
        } else {
            addLayer(t, console) = c.pendingLayer;
        }
        c.pendingLayer = LayerEntry{};
        c.pendingNamed = false;
    }
}

}  // namespace

bool handleTablesValue(SymbolCollector& c, MappingTables& t, const GroupPair& pair,
                       Console& console) {
    switch (c.state) {
        case TableState::AwaitingTable:
            if (beginsWith(pair, "TABLE")) {
                c.state = TableState::AwaitingTableName;
                return false;
            }
            // A TABLES section without any table still ends at its "ENDSEC".
            return beginsWith(pair, "ENDSEC");
        case TableState::AwaitingTableName:
            for (const TableName& name : kTableNames) {
                if (beginsWith(pair, name.keyword)) {
                    c.kind = name.kind;
                    c.state = TableState::InTable;
                    return false;
                }
            }
            if (beginsWith(pair, "ENDSEC")) {
                c.kind = TableKind::NoTable;
                return true;
            }
            return false;
        case TableState::InTable:
            handleInTable(c, t, pair, console);
            return false;
    }
    return false;
}

bool handleBlocksValue(SymbolCollector& c, MappingTables& t, const GroupPair& pair,
                       Console& console) {
    if (pair.code == 0) return beginsWith(pair, "ENDSEC");
    if (pair.code == 2 && c.collect && pair.valueLine[0] != '*')
        collectBlock(t, withoutLineEnd(pair), console);
    return false;
}

}  // namespace dxftzp
