#include "sections/symbols.h"

#include <cstring>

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

template <class Entry>
bool alreadyCounted(const Entry* table, uint32_t count, const char* name) {
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return true;
    return false;
}

[[noreturn]] void tooMany(Console& console, const char* noun, uint32_t capacity) {
    MessageArgs a;
    a.text = noun;
    a.count = capacity;
    exitWithMessage(console, kMsgTooManyNames, a);
}

void countBlock(MappingTables& t, std::string_view value, Console& console) {
    BlockEntry entry{};
    setEntryName(entry.name, value);
    if (alreadyCounted(t.blockTable, t.blockCount, entry.name)) return;
    if (t.blockCount == kBlockCapacity) tooMany(console, "Bl\xF6" "cke", kBlockCapacity);
    t.blockTable[t.blockCount++] = entry;
}

void handleInTable(SymbolCollector& c, MappingTables& t, const GroupPair& pair,
                   Console& console) {
    if (pair.code == 0) {
        if (beginsWith(pair, "ENDTAB")) c.state = TableState::AwaitingTableName;
        return;
    }
    if (!c.collect) return;
    if (pair.code == 2 && c.kind == TableKind::Ltype) {
        countLineType(t, withoutLineEnd(pair), console);
    } else if (pair.code == 2 && c.kind == TableKind::Layer) {
        setEntryName(c.pendingLayer.name, withoutLineEnd(pair));
        c.pendingLayer.level = t.layerCount;
        c.pendingNamed = true;
    } else if (pair.code == 6 && c.kind == TableKind::Layer) {
        // A record without a name counts the fresh entry as it stands.
        if (c.pendingNamed && alreadyCounted(t.layerTable, t.layerCount, c.pendingLayer.name))
            return;
        countLayer(t, c.pendingLayer, console);
        c.pendingLayer = LayerEntry{};
        c.pendingNamed = false;
    }
}

}  // namespace

void countLayer(MappingTables& t, const LayerEntry& entry, Console& console) {
    if (t.layerCount == kLayerCapacity) tooMany(console, "Layer", kLayerCapacity);
    t.layerTable[t.layerCount++] = entry;
}

void countLineType(MappingTables& t, std::string_view name, Console& console) {
    LineTypeEntry entry{};
    setEntryName(entry.name, name);
    if (alreadyCounted(t.lineTypeTable, t.lineTypeCount, entry.name)) return;
    if (t.lineTypeCount == kLineTypeCapacity) tooMany(console, "Linientypen", kLineTypeCapacity);
    t.lineTypeTable[t.lineTypeCount++] = entry;
}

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
        countBlock(t, withoutLineEnd(pair), console);
    return false;
}

}  // namespace dxftzp
