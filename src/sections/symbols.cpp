#include "sections/symbols.h"

namespace dxftzp {

namespace {

struct TableName {
    std::string_view keyword;
    TableKind kind;
};

// Tried in this order, each over its own length.
constexpr TableName kTableNames[] = {
    {"VPORT", TableKind::Vport}, {"LTYPE", TableKind::Ltype}, {"LAYER", TableKind::Layer},
    {"STYLE", TableKind::Style}, {"VIEW", TableKind::View},   {"DIMSTYLE", TableKind::Dimstyle},
    {"UCS", TableKind::Ucs},     {"APPID", TableKind::Appid},
};

bool handleTableEnd(SymbolCollector& c, const GroupPair& pair) {
    if (beginsWith(pair, "ENDTAB")) c.state = TableState::AwaitingTableName;
    return false;
}

// A line type is counted at its group 2, a layer named there.
bool handleEntryName(SymbolCollector& c, const GroupPair& pair) {
    MappingTables& t = *c.tables;
    if (c.kind == TableKind::Ltype) {
        collectLineType(t, withoutLineEnd(pair), *c.console);
    } else if (c.kind == TableKind::Layer) {
        setEntryName(c.pendingLayer.name, withoutLineEnd(pair));
        c.pendingLayer.level = t.layerCount;
        c.pendingNamed = true;
    }
    return false;
}

// A layer is counted at its group 6.
bool handleLayerLineType(SymbolCollector& c, const GroupPair&) {
    if (c.kind != TableKind::Layer) return false;
    // A name counted already is not counted again, and the record stays
    // named; a record without a name counts the fresh entry as it stands.
    if (c.pendingNamed && namedLayerIndex(*c.tables, c.pendingLayer.name) >= 0) return false;
    addLayer(*c.tables, *c.console) = c.pendingLayer;
    c.pendingLayer = LayerEntry{};
    c.pendingNamed = false;
    return false;
}

bool handleBlocksEnd(SymbolCollector&, const GroupPair& pair) {
    return beginsWith(pair, "ENDSEC");
}

// Every group 2 of the section names a block; anonymous ones ("*") are not counted.
bool handleBlockName(SymbolCollector& c, const GroupPair& pair) {
    if (pair.valueLine[0] != '*') collectBlock(*c.tables, withoutLineEnd(pair), *c.console);
    return false;
}

constexpr GroupUse<SymbolCollector> kTableGroupList[] = {
    {0, kAllModes, handleTableEnd},
    {2, kGenerating, handleEntryName},
    {6, kGenerating, handleLayerLineType},
};

constexpr GroupUse<SymbolCollector> kBlockGroupList[] = {
    {0, kAllModes, handleBlocksEnd},
    {2, kGenerating, handleBlockName},
};

}  // namespace

constexpr GroupTable<SymbolCollector> kTableGroups{kTableGroupList};
constexpr GroupTable<SymbolCollector> kBlockGroups{kBlockGroupList};

bool handleTablesValue(SymbolCollector& c, const GroupPair& pair) {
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
            kTableGroups.handle(collectorMode(c), c, pair);
            return false;
    }
    return false;
}

}  // namespace dxftzp
