#include "sections/entity_reader.h"

#include <algorithm>
#include <string_view>

#include "base/chars.h"
#include "dxf/numbers.h"
#include "geometry/curve_entities.h"
#include "sections/block_replay.h"
#include "sections/block_store.h"

namespace dxftzp {

namespace {

struct Keyword {
    std::string_view text;
    EntityKind kind;
};

// Tried in this order; the lightweight polyline and the curves come after the others.
constexpr Keyword kKeywords[] = {
    {"POINT", EntityKind::Point},
    {"CIRCLE", EntityKind::Circle},
    {"TEXT", EntityKind::Text},
    {"SHAPE", EntityKind::Shape},
    {"POLYLINE", EntityKind::Polyline},
    {"VIEWPORT", EntityKind::Viewport},
    {"INSERT", EntityKind::Insert},
    {"VERTEX", EntityKind::Vertex},
    {"ATTDEF", EntityKind::AttributeDefinition},
    {"LINE", EntityKind::Line},
    {"SOLID", EntityKind::Solid},
    {"TRACE", EntityKind::Trace},
    {"3DFACE", EntityKind::Face},
    {"DIMENSION", EntityKind::Dimension},
    {"ARC", EntityKind::Arc},
    {"SEQEND", EntityKind::SequenceEnd},
    {"LWPOLYLINE", EntityKind::LightweightPolyline},
    {"SPLINE", EntityKind::Spline},
    {"ELLIPSE", EntityKind::Ellipse},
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

// Does the keyword of `size` characters that begins the line end there?  A
// letter, digit or "_" after it makes a longer name (ARC_DIMENSION, POINTCLOUD):
// another entity, which no keyword of the table describes.
bool endsWord(const GroupPair& pair, std::size_t size) {
    return pair.length == size || !isWordChar(pair.valueLine[size]);
}

bool converting(const EntityReader& r) {
    return r.mode == kConverting;
}

void finishPendingVertex(EntityReader& r) {
    if (!r.vertexPending) return;
    r.vertexPending = false;
    if (converting(r)) finishLightweightVertex(*r.geometry, r.entity);
}

void finishCollected(EntityReader& r) {
    if (r.entity.kind == EntityKind::LightweightPolyline) finishPendingVertex(r);
    r.vertexPending = false;
    if (!converting(r)) return;
    finishEntity(*r.geometry, r.entity);
    if (r.entity.kind == EntityKind::Insert && r.entity.insert.definition >= 0 &&
        !r.entity.paperSpace)
        replayInsert(r, r.entity);
}

// A SPLINE starts with none of its runs; their storage stays for the next.
void startSpline(EntityReader& r) {
    SplineGroups& s = r.spline;
    s.degree = 3;
    s.knots.clear();
    s.weights.clear();
    s.controlPoints.clear();
    s.fitPoints.clear();
    s.controlZ.clear();
    s.fitZ.clear();
    s.hasStartTangent = s.hasEndTangent = false;
    s.startTangent = s.endTangent = CurvePoint{};
    s.startTangentZ = s.endTangentZ = 0;
    r.entity.spline = &s;
    if (r.geometry != nullptr && r.geometry->splineSpill != nullptr)
        resetSplineSpill(*r.geometry->splineSpill);
}

// Group 0: finish what was collected, then recognise the next entity.
bool handleKeyword(EntityReader& r, const GroupPair& pair) {
    finishCollected(r);
    CurrentEntity& e = r.entity;
    // The plane and the own flags are the entity's alone; every other field
    // keeps what earlier entities left.
    e.normalX = 0;
    e.normalY = 0;
    e.normalZ = 1;
    e.z1 = e.z2 = 0;
    e.ownFlags = 0;
    e.paperSpace = false;
    e.kind = recogniseKeyword(pair);
    switch (e.kind) {
        case EntityKind::Polyline:
            e.flags = 0;
            break;
        case EntityKind::Vertex:
            e.hasBulge = false;
            break;
        case EntityKind::Insert:
            e.insert = InsertGroups{};
            break;
        case EntityKind::Spline:
            startSpline(r);
            break;
        case EntityKind::Ellipse:
            e.ellipse = EllipseGroups{};
            break;
        case EntityKind::LightweightPolyline:
            e.flags = 0;
            if (converting(r)) startLightweightPolyline(*r.geometry);
            break;
        case EntityKind::None:
            if (beginsWith(pair, "ENDSEC")) return true;
            break;
        default:
            break;
    }
    if (converting(r)) noteKeyword(r.geometry->losses, e.kind, withoutLineEnd(pair));
    return false;
}

// Settings generation: a layer the table lacks is added at its first use.
// Either way the answer is that of findLayerIndex for the line: when no
// entry began with the line's name, the one just added does, as the last.
int32_t collectedLayer(EntityReader& r, const GroupPair& pair) {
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
int32_t collectedLineType(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    std::string_view name = withoutLineEnd(pair);
    int32_t index = findLineTypeIndex(t, pair.value());
    if (name.empty() || index >= 0) return index;
    return static_cast<int32_t>(collectLineType(t, name, *r.console));
}

// ---- the handlers, one per group ------------------------------------------

bool handleLayerName(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    int32_t index = converting(r) ? findLayerIndex(t, pair.value()) : collectedLayer(r, pair);
    if (converting(r))
        noteLayerName(r.geometry->losses, index < 0 ? nullptr : t.layerTable[index].name,
                      withoutLineEnd(pair));
    CurrentEntity& e = r.entity;
    e.level = static_cast<uint8_t>(index < 0 ? 0 : t.layerTable[index].level);
    e.typeNumber = static_cast<uint8_t>(index < 0 ? 0 : t.layerTable[index].lineType);
    if (r.frame != nullptr) inheritLayer(*r.frame, pair, e);
    e.lineType = e.layerLineType = e.typeNumber;
    return false;
}

bool handleLineTypeName(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    int32_t index = converting(r) ? findLineTypeIndex(t, pair.value()) : collectedLineType(r, pair);
    if (converting(r))
        noteLineTypeName(r.geometry->losses, index < 0 ? nullptr : t.lineTypeTable[index].name,
                         withoutLineEnd(pair));
    CurrentEntity& e = r.entity;
    e.typeNumber = static_cast<uint8_t>(index < 0 ? 0 : t.lineTypeTable[index].lineType);
    if (r.frame != nullptr) inheritLineType(*r.frame, pair, e);
    e.lineType = e.typeNumber;
    return false;
}

bool handleBlockName(EntityReader& r, const GroupPair& pair) {
    MappingTables& t = *r.tables;
    CurrentEntity& e = r.entity;
    int32_t index = findBlockIndex(t, pair.value());
    e.typeNumber = static_cast<uint8_t>(index < 0 ? 0 : t.blockTable[index].pointType);
    if (converting(r))
        noteBlockName(r.geometry->losses, index < 0 ? nullptr : t.blockTable[index].name,
                      withoutLineEnd(pair), e.kind);
    if (r.blocks != nullptr && e.kind == EntityKind::Insert)
        e.insert.definition = findKeptDefinition(*r.blocks, pair.value());
    if (pair.valueLine[0] == '*') e.kind = EntityKind::None;
    return false;
}

// An array count (70, 71) as "%u" reads it, where 0 or less counts as 1: a
// negative count, which "%u" would wrap to 4 294 967 295 and less, included.
void readArrayCount(const GroupPair& pair, uint32_t& count) {
    uint32_t value;
    if (!parseUnsigned(pair.valueLine, pair.length, value)) return;
    std::size_t at = 0;
    while (at < pair.length && isBlank(pair.valueLine[at])) ++at;
    bool negative = at < pair.length && pair.valueLine[at] == '-';
    count = value == 0 || negative ? 1 : value;
}

// How an INSERT places its block: scales, spacings, rotation, array.
void readInsertGroup(InsertGroups& in, const GroupPair& pair) {
    const char* v = pair.valueLine;
    switch (pair.code) {
        case 41:
            parseDouble(v, pair.length, in.xScale);
            break;
        case 42:
            parseDouble(v, pair.length, in.yScale);
            break;
        case 43:
            parseDouble(v, pair.length, in.zScale);
            break;
        case 44:
            parseDouble(v, pair.length, in.columnSpacing);
            break;
        case 45:
            parseDouble(v, pair.length, in.rowSpacing);
            break;
        case 50:
            parseDouble(v, pair.length, in.rotation);
            break;
        case 70:
            readArrayCount(pair, in.columns);
            break;
        case 71:
            readArrayCount(pair, in.rows);
            break;
        default:
            break;
    }
}

bool handleInsertGroup(EntityReader& r, const GroupPair& pair) {
    if (r.entity.kind == EntityKind::Insert) readInsertGroup(r.entity.insert, pair);
    return false;
}

bool readNumber(const GroupPair& pair, double& field) {
    parseDouble(pair.valueLine, pair.length, field);
    return false;
}

bool isSpline(const EntityReader& r) {
    return r.entity.kind == EntityKind::Spline;
}
bool isEllipse(const EntityReader& r) {
    return r.entity.kind == EntityKind::Ellipse;
}

// One more value of a SPLINE's run: a value that does not parse repeats the
// one before it (or `first`), as a field keeps its value.
void appendValue(std::vector<double>& run, const GroupPair& pair, double first) {
    double v = run.empty() ? first : run.back();
    parseDouble(pair.valueLine, pair.length, v);
    run.push_back(v);
}

// One more point of a run, from its x; its y and z follow with the next
// groups.  Its z starts as that of the point before it, as its y does.
void appendPoint(std::vector<CurvePoint>& run, std::vector<double>& zs, const GroupPair& pair) {
    CurvePoint p = run.empty() ? CurvePoint{} : run.back();
    parseDouble(pair.valueLine, pair.length, p.x);
    run.push_back(p);
    zs.push_back(zs.empty() ? 0.0 : zs.back());
}

void readLastY(std::vector<CurvePoint>& run, const GroupPair& pair) {
    if (!run.empty()) parseDouble(pair.valueLine, pair.length, run.back().y);
}

void readLastZ(std::vector<double>& zs, const GroupPair& pair) {
    if (!zs.empty()) parseDouble(pair.valueLine, pair.length, zs.back());
}

// The run's spill, when a run of the SPLINE being read holds `held` values,
// as many as are held: the values before its last go on to the scratch file.
SplineSpill* fullSpill(const EntityReader& r, std::size_t held) {
    SplineSpill* spill = r.geometry != nullptr ? r.geometry->splineSpill : nullptr;
    return spill != nullptr && held >= spill->heldLimit ? spill : nullptr;
}

bool handleX1(EntityReader& r, const GroupPair& pair) {
    CurrentEntity& e = r.entity;
    if (isSpline(r)) {
        SplineGroups& s = r.spline;
        if (SplineSpill* spill = fullSpill(r, s.controlPoints.size()))
            spillPoints(*spill, spill->control, s.controlPoints, s.controlZ);
        appendPoint(s.controlPoints, s.controlZ, pair);
        return false;
    }
    if (e.kind == EntityKind::LightweightPolyline) {
        finishPendingVertex(r);
        r.vertexPending = true;
        e.hasBulge = false;
    }
    return readNumber(pair, e.x1);
}

bool handleY1(EntityReader& r, const GroupPair& pair) {
    if (isSpline(r)) {
        readLastY(r.spline.controlPoints, pair);
        return false;
    }
    readNumber(pair, r.entity.y1);
    if (!isEllipse(r)) anticipatePoint(*r.geometry, r.entity.x1, r.entity.y1);
    return false;
}

bool handleX2(EntityReader& r, const GroupPair& pair) {
    if (isSpline(r)) {
        SplineGroups& s = r.spline;
        if (SplineSpill* spill = fullSpill(r, s.fitPoints.size()))
            spillPoints(*spill, spill->fit, s.fitPoints, s.fitZ);
        appendPoint(s.fitPoints, s.fitZ, pair);
        return false;
    }
    return readNumber(pair, r.entity.x2);
}

bool handleY2(EntityReader& r, const GroupPair& pair) {
    if (isSpline(r)) {
        readLastY(r.spline.fitPoints, pair);
        return false;
    }
    readNumber(pair, r.entity.y2);
    // An ELLIPSE's is the end of its axis relative to its centre, no point.
    if (!isEllipse(r)) anticipatePoint(*r.geometry, r.entity.x2, r.entity.y2);
    return false;
}

// The elevation of the plane of a CIRCLE, ARC, INSERT or POLYLINE: the z of
// its point (30), and that of an LWPOLYLINE (38); the z of an ELLIPSE's major
// axis (31).  In a block, also the z of a LINE's, a POINT's, a VERTEX's and
// an ELLIPSE's point (30), of a LINE's second point (31) and of a SPLINE's
// last control and fit point: under a tilted INSERT they move the block's
// top view.  In the ENTITIES section the drawing shows their x and y alone,
// so their z is not read there (a number fewer to parse for every LINE).
bool inBlock(const EntityReader& r) {
    return r.frame != nullptr;
}

bool handleZ1(EntityReader& r, const GroupPair& pair) {
    switch (r.entity.kind) {
        case EntityKind::Circle:
        case EntityKind::Arc:
        case EntityKind::Insert:
        case EntityKind::Polyline:
            return readNumber(pair, r.entity.z1);
        case EntityKind::Line:
        case EntityKind::Point:
        case EntityKind::Vertex:
        case EntityKind::Ellipse:
            return inBlock(r) && readNumber(pair, r.entity.z1);
        case EntityKind::Spline:
            if (inBlock(r)) readLastZ(r.spline.controlZ, pair);
            return false;
        default:
            return false;
    }
}
bool handleElevation(EntityReader& r, const GroupPair& pair) {
    if (r.entity.kind != EntityKind::LightweightPolyline) return false;
    return readNumber(pair, r.entity.z1);
}
bool handleZ2(EntityReader& r, const GroupPair& pair) {
    if (isEllipse(r)) return readNumber(pair, r.entity.z2);
    if (!inBlock(r)) return false;
    if (isSpline(r)) {
        readLastZ(r.spline.fitZ, pair);
        return false;
    }
    return r.entity.kind == EntityKind::Line && readNumber(pair, r.entity.z2);
}

// A SPLINE's directions at its start (12/22/32) and its end (13/23/33).
bool handleTangent(EntityReader& r, const GroupPair& pair) {
    if (!isSpline(r)) return false;
    SplineGroups& s = r.spline;
    bool atStart = pair.code % 10 == 2;
    if (pair.code > 30) {
        // Its z alone gives no direction that the drawing shows.
        parseDouble(pair.valueLine, pair.length, atStart ? s.startTangentZ : s.endTangentZ);
        return false;
    }
    CurvePoint& t = atStart ? s.startTangent : s.endTangent;
    double& v = pair.code < 20 ? t.x : t.y;
    if (parseDouble(pair.valueLine, pair.length, v)) {
        bool& given = atStart ? s.hasStartTangent : s.hasEndTangent;
        given = true;
    }
    return false;
}

bool handleRadius(EntityReader& r, const GroupPair& pair) {
    if (isSpline(r)) {
        if (SplineSpill* spill = fullSpill(r, r.spline.knots.size()))
            spillValues(*spill, spill->knots, r.spline.knots);
        appendValue(r.spline.knots, pair, 0.0);
        return false;
    }
    if (isEllipse(r)) return readNumber(pair, r.entity.ellipse.ratio);
    return readNumber(pair, r.entity.radius);
}

// 41: a SPLINE's next weight, an ELLIPSE's start parameter, an INSERT's x scale.
bool handleGroup41(EntityReader& r, const GroupPair& pair) {
    if (isSpline(r)) {
        if (SplineSpill* spill = fullSpill(r, r.spline.weights.size()))
            spillValues(*spill, spill->weights, r.spline.weights);
        appendValue(r.spline.weights, pair, 1.0);
        return false;
    }
    if (isEllipse(r)) return readNumber(pair, r.entity.ellipse.startParameter);
    return handleInsertGroup(r, pair);
}

bool handleBulge(EntityReader& r, const GroupPair& pair) {
    if (isSpline(r)) return false;  // its knot tolerance
    if (isEllipse(r)) return readNumber(pair, r.entity.ellipse.endParameter);
    r.entity.hasBulge = true;
    handleInsertGroup(r, pair);
    return readNumber(pair, r.entity.bulge);
}

// 71: a SPLINE's degree, an INSERT's rows.
bool handleGroup71(EntityReader& r, const GroupPair& pair) {
    if (isSpline(r)) {
        parseUnsigned(pair.valueLine, pair.length, r.spline.degree);
        return false;
    }
    return handleInsertGroup(r, pair);
}

// The counts a SPLINE announces (72 knots, 73 control points, 74 fit points)
// make room for its runs, as far as a sensible spline needs and no further
// than a run holds before it spills; the runs hold what the groups give,
// whatever the counts say.
constexpr uint32_t kAnnouncedRoom = 1u << 16;

bool handleSplineCount(EntityReader& r, const GroupPair& pair) {
    uint32_t count = 0;
    if (!isSpline(r) || !parseUnsigned(pair.valueLine, pair.length, count)) return false;
    std::size_t room = count < kAnnouncedRoom ? count : kAnnouncedRoom;
    const SplineSpill* spill = r.geometry != nullptr ? r.geometry->splineSpill : nullptr;
    if (spill != nullptr) room = std::min(room, spill->heldLimit);
    SplineGroups& s = r.spline;
    switch (pair.code) {
        case 72:
            s.knots.reserve(room);
            break;
        case 73:
            s.controlPoints.reserve(room);
            break;
        case 74:
            s.fitPoints.reserve(room);
            break;
        default:
            break;
    }
    return false;
}

bool readAngle(const GroupPair& pair, double& angle) {
    if (parseDouble(pair.valueLine, pair.length, angle)) angle *= kDegreesToRadians;
    return false;
}

bool handleStartAngle(EntityReader& r, const GroupPair& pair) {
    handleInsertGroup(r, pair);
    return readAngle(pair, r.entity.startAngle);
}
bool handleEndAngle(EntityReader& r, const GroupPair& pair) {
    return readAngle(pair, r.entity.endAngle);
}

bool handleFlags(EntityReader& r, const GroupPair& pair) {
    handleInsertGroup(r, pair);
    if (parseUnsigned(pair.valueLine, pair.length, r.entity.flags))
        r.entity.ownFlags = r.entity.flags;
    return false;
}

// Group 67, the entity's space, as "%d" reads it: blanks, a sign and digits;
// 1 is paper space.  A value without digits changes nothing.
bool handleSpace(EntityReader& r, const GroupPair& pair) {
    const char* p = pair.valueLine;
    const char* end = p + pair.length;
    while (p != end && isBlank(*p)) ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(*p)) return false;
    r.entity.paperSpace = groupCodeOf(pair.valueLine, end) == 1;
    return false;
}

bool handleNormalX(EntityReader& r, const GroupPair& pair) {
    return readNumber(pair, r.entity.normalX);
}
bool handleNormalY(EntityReader& r, const GroupPair& pair) {
    return readNumber(pair, r.entity.normalY);
}
bool handleNormalZ(EntityReader& r, const GroupPair& pair) {
    return readNumber(pair, r.entity.normalZ);
}

// Settings generation takes only names from the entities; the numbers are
// read for the conversion alone.
constexpr GroupUse<EntityReader> kEntityGroupList[] = {
    {0, kAllModes, handleKeyword},        {2, kAllModes, handleBlockName},
    {6, kAllModes, handleLineTypeName},   {8, kAllModes, handleLayerName},
    {10, kConverting, handleX1},          {20, kConverting, handleY1},
    {30, kConverting, handleZ1},          {38, kConverting, handleElevation},
    {11, kConverting, handleX2},          {21, kConverting, handleY2},
    {31, kConverting, handleZ2},          {40, kConverting, handleRadius},
    {42, kConverting, handleBulge},       {50, kConverting, handleStartAngle},
    {51, kConverting, handleEndAngle},    {12, kConverting, handleTangent},
    {22, kConverting, handleTangent},     {13, kConverting, handleTangent},
    {23, kConverting, handleTangent},     {32, kConverting, handleTangent},
    {33, kConverting, handleTangent},     {43, kConverting, handleInsertGroup},
    {70, kConverting, handleFlags},       {41, kConverting, handleGroup41},
    {44, kConverting, handleInsertGroup}, {45, kConverting, handleInsertGroup},
    {71, kConverting, handleGroup71},     {72, kConverting, handleSplineCount},
    {73, kConverting, handleSplineCount}, {74, kConverting, handleSplineCount},
    {67, kConverting, handleSpace},       {210, kConverting, handleNormalX},
    {220, kConverting, handleNormalY},    {230, kConverting, handleNormalZ},
};

}  // namespace

constexpr GroupTable<EntityReader> kEntityGroups{kEntityGroupList};

EntityKind recogniseKeyword(const GroupPair& pair) {
    // A value line has at least its line end or its NUL, so its first character exists.
    uint32_t candidates =
        kKeywordsByFirst.candidates[static_cast<unsigned char>(pair.valueLine[0])];
    for (; candidates != 0; candidates &= candidates - 1) {
        const Keyword& k = kKeywords[__builtin_ctz(candidates)];
        if (beginsWith(pair, k.text) && endsWord(pair, k.text.size())) return k.kind;
    }
    return EntityKind::None;
}

}  // namespace dxftzp
