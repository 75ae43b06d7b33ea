#include "sections/entity_reader.h"

#include <string_view>

#include "dxf/numbers.h"

namespace dxftzp {

namespace {

struct Keyword {
    std::string_view text;
    EntityKind kind;
};

// Tried in this order; the lightweight polyline comes after all others.
constexpr Keyword kKeywords[] = {
    {"POINT", EntityKind::Point},        {"CIRCLE", EntityKind::Circle},
    {"TEXT", EntityKind::Text},          {"SHAPE", EntityKind::Shape},
    {"POLYLINE", EntityKind::Polyline},  {"VIEWPORT", EntityKind::Viewport},
    {"INSERT", EntityKind::Insert},      {"VERTEX", EntityKind::Vertex},
    {"ATTDEF", EntityKind::AttributeDefinition},
    {"LINE", EntityKind::Line},          {"SOLID", EntityKind::Solid},
    {"TRACE", EntityKind::Trace},        {"3DFACE", EntityKind::Face},
    {"DIMENSION", EntityKind::Dimension}, {"ARC", EntityKind::Arc},
    {"SEQEND", EntityKind::SequenceEnd}, {"LWPOLYLINE", EntityKind::LightweightPolyline},
};
constexpr std::size_t kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];
static_assert(kKeywordCount <= 32, "one bit per keyword");

// For each first character, the keywords that begin with it, one bit each in
// table order: only those can match a line, and they are tried in that order.
struct KeywordsByFirst {
    uint32_t candidates[256] = {};
    constexpr KeywordsByFirst() {
        for (std::size_t k = 0; k < kKeywordCount; ++k)
            candidates[static_cast<unsigned char>(kKeywords[k].text[0])] |= uint32_t{1} << k;
    }
};
constexpr KeywordsByFirst kKeywordsByFirst{};

void finishPendingVertex(EntityReader& r) {
    if (!r.vertexPending) return;
    r.vertexPending = false;
    if (r.convert) finishLightweightVertex(*r.geometry, r.entity);
}

void finishCollected(EntityReader& r) {
    if (r.entity.kind == EntityKind::LightweightPolyline) finishPendingVertex(r);
    r.vertexPending = false;
    if (r.convert) finishEntity(*r.geometry, r.entity);
}

// Group 0: finish what was collected, then recognise the next entity.
bool handleKeyword(EntityReader& r, const GroupPair& pair) {
    finishCollected(r);
    CurrentEntity& e = r.entity;
    e.kind = recogniseKeyword(pair);
    switch (e.kind) {
        case EntityKind::Polyline: e.flags = 0; break;
        case EntityKind::Vertex: e.hasBulge = false; break;
        case EntityKind::LightweightPolyline:
            e.flags = 0;
            if (r.convert) startLightweightPolyline(*r.geometry);
            break;
        case EntityKind::None: return beginsWith(pair, "ENDSEC");
        default: break;
    }
    return false;
}

// Settings generation: a layer the table lacks is added at its first use.
// Either way the answer is that of findLayerIndex for the line: when no
// entry began with the line's name, the one just added does, as the last.
int32_t collectLayer(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    std::string_view name = withoutLineEnd(pair);
    int32_t index = findLayerIndex(t, pair.value());
    if (name.empty() || index >= 0) return index;
    LayerEntry& entry = addLayer(t, *r.console);
    setEntryName(entry.name, name);
    entry.level = t.layerCount - 1;
    return static_cast<int32_t>(t.layerCount - 1);
}

// The same for a line type.
int32_t collectLineType(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    std::string_view name = withoutLineEnd(pair);
    int32_t index = findLineTypeIndex(t, pair.value());
    if (name.empty() || index >= 0) return index;
    return static_cast<int32_t>(collectLineType(t, name, *r.console));
}

__attribute__((noinline)) void handleLayerName(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    int32_t index = r.collectNames ? collectLayer(r, pair) : findLayerIndex(t, pair.value());
    r.entity.level = static_cast<uint8_t>(index < 0 ? 0 : t.layerTable[index].level);
    r.entity.typeNumber = static_cast<uint8_t>(index < 0 ? 0 : t.layerTable[index].lineType);
}

__attribute__((noinline)) void handleLineTypeName(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    int32_t index = r.collectNames ? collectLineType(r, pair) : findLineTypeIndex(t, pair.value());
    r.entity.typeNumber = static_cast<uint8_t>(index < 0 ? 0 : t.lineTypeTable[index].lineType);
}

void handleCoordinateX(EntityReader& r, const GroupPair& pair) {
    CurrentEntity& e = r.entity;
    if (e.kind == EntityKind::LightweightPolyline) {
        finishPendingVertex(r);
        r.vertexPending = true;
        e.hasBulge = false;
    }
    parseDouble(pair.valueLine, pair.length, e.x1);
}

void readAngle(const GroupPair& pair, double& angle) {
    if (parseDouble(pair.valueLine, pair.length, angle)) angle *= kDegreesToRadians;
}

}  // namespace

EntityKind recogniseKeyword(const GroupPair& pair) {
    // A value line has at least its line end or its NUL, so its first character exists.
    uint32_t candidates = kKeywordsByFirst.candidates[static_cast<unsigned char>(pair.valueLine[0])];
    for (; candidates != 0; candidates &= candidates - 1) {
        const Keyword& k = kKeywords[__builtin_ctz(candidates)];
        if (beginsWith(pair, k.text)) return k.kind;
    }
    return EntityKind::None;
}

bool handleEntityValue(EntityReader& r, const GroupPair& pair) {
    CurrentEntity& e = r.entity;
    // Settings generation takes only names from the entities (groups 0 to 8);
    // the numbers are read for the conversion alone.
    if (!r.convert && pair.code > 8) return false;
    switch (pair.code) {
        case 0: return handleKeyword(r, pair);
        case 2:
            e.typeNumber = static_cast<uint8_t>(findBlockPointType(*r.tables, pair.value()));
            if (pair.valueLine[0] == '*') e.kind = EntityKind::None;
            break;
        case 6: handleLineTypeName(r, pair); break;
        case 8: handleLayerName(r, pair); break;
        case 10: handleCoordinateX(r, pair); break;
        case 20:
            parseDouble(pair.valueLine, pair.length, e.y1);
            if (r.convert) anticipatePoint(*r.geometry, e.x1, e.y1);
            break;
        case 11: parseDouble(pair.valueLine, pair.length, e.x2); break;
        case 21:
            parseDouble(pair.valueLine, pair.length, e.y2);
            if (r.convert) anticipatePoint(*r.geometry, e.x2, e.y2);
            break;
        case 40: parseDouble(pair.valueLine, pair.length, e.radius); break;
        case 42:
            parseDouble(pair.valueLine, pair.length, e.bulge);
            e.hasBulge = true;
            break;
        case 50: readAngle(pair, e.startAngle); break;
        case 51: readAngle(pair, e.endAngle); break;
        case 70: parseUnsigned(pair.valueLine, pair.length, e.flags); break;
        default: break;
    }
    return false;
}

}  // namespace dxftzp
