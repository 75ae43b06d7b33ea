#include "geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/arithmetic.h"
#include "geometry/arc_reach.h"
#include "geometry/curve_entities.h"
#include "geometry/placement.h"

namespace dxftzp {

Mapping currentMapping(const Geometry& g) {
    if (g.fixedMapping) return g.mapping;
    return Mapping{g.extents->minX, g.extents->minY, g.extents->scale};
}

namespace {

// Maps a drawing point and notes it for the extents check.
MappedPoint notedPoint(Geometry& g, double x, double y, Minima minima) {
    Mapping m = currentMapping(g);
    MappedPoint v = mapPoint(m, x, y, minima);
    notePoint(g.check, x, y, v, m, g.fixedMapping, g.maxCoordinate);
    return v;
}

// Whether a mapped point truncates into the grid, 0 to maxCoordinate.
bool onGrid(const Geometry& g, const MappedPoint& v) {
    double top = static_cast<double>(g.maxCoordinate) + 1.0;
    return v.x > -1.0 && v.x < top && v.y > -1.0 && v.y < top;
}

// Notes the points where a circle or an arc reaches along the axes, with the
// exact minima; whether none lies more than one unit beyond the grid.
bool reachOnGrid(Geometry& g, const AxisPoints& reach) {
    double top = static_cast<double>(g.maxCoordinate) + 1.0;
    bool inside = true;
    for (int i = 0; i < reach.count; ++i) {
        MappedPoint v = notedPoint(g, reach.at[i].x, reach.at[i].y, Minima::Exact);
        if (!(v.x >= -1.0 && v.x <= top && v.y >= -1.0 && v.y <= top)) inside = false;
    }
    return inside;
}

// Whether the points of an arc within `box` would change nothing that its
// ends did not: the box lies within the rectangle of the points noted so far,
// and on the grid.  Most arcs of a drawing are settled so, without the angles
// their points on the axes take.  Inlined into its callers, since nearly
// every circle, arc and bent segment asks, so that the box stays in registers.
[[gnu::always_inline]] inline bool settledByBox(const Geometry& g, const ArcBox& box) {
    const ExtentsCheck& c = g.check;
    if (!c.anyPoint || !(box.lowX >= c.lowX && box.highX <= c.highX && box.lowY >= c.lowY &&
                         box.highY <= c.highY))
        return false;
    Mapping m = currentMapping(g);
    MappedPoint low = mapPoint(m, box.lowX, box.lowY, Minima::Exact);
    MappedPoint high = mapPoint(m, box.highX, box.highY, Minima::Exact);
    double top = static_cast<double>(g.maxCoordinate) + 1.0;
    return low.x > -1.0 && low.y > -1.0 && high.x < top && high.y < top;
}

void countOffGrid(Geometry& g, EntityKind kind) {
    countLoss(g.losses, LossReason::OffGrid, keywordOf(kind));
}

// The output coordinates of a mapped point that onGrid accepted: above -1
// and below the grid's top, so that a plain conversion truncates it as
// trunc32 would, without trunc32's test for values beyond 64 bits (every
// point written passes here).
PointRecord gridPoint(const MappedPoint& v) {
    return PointRecord{static_cast<uint32_t>(static_cast<int32_t>(v.x)),
                       static_cast<uint32_t>(static_cast<int32_t>(v.y)), 0, 0};
}

// Finds or appends a point on the grid; `isNew` tells whether it was
// appended.  `at` receives the output coordinates, which are those of the
// point at the returned index (unless the full table refused the point; the
// conversion is then given up).
uint32_t storePoint(Geometry& g, const MappedPoint& v, bool& isNew, PointRecord* at = nullptr) {
    PointRecord p = gridPoint(v);
    if (at != nullptr) *at = p;
    return findOrAppendPoint(*g.model, p.x, p.y, isNew);
}

// A point of a segment: a new point gets the point type of POINT entities.
uint32_t storeSegmentPoint(Geometry& g, const MappedPoint& v, PointRecord* at = nullptr) {
    bool isNew = false;
    uint32_t index = storePoint(g, v, isNew, at);
    if (isNew && !g.model->overflow)
        g.model->points[index].pointType = static_cast<uint8_t>(g.pointTypeForPoints);
    return index;
}

// A POINT or INSERT: the point type is set also on an existing point.
void addTypedPoint(Geometry& g, EntityKind kind, double x, double y, uint8_t pointType) {
    MappedPoint v = notedPoint(g, x, y, Minima::Exact);
    if (!onGrid(g, v)) {
        countOffGrid(g, kind);
        return;
    }
    bool isNew = false;
    uint32_t index = storePoint(g, v, isNew);
    // Once a point was refused the conversion cannot be kept; types no longer matter.
    if (!g.model->overflow) g.model->points[index].pointType = pointType;
}

void appendSegment(Geometry& g, uint8_t level, uint8_t lineType, uint32_t from, uint32_t to) {
    appendLineRecord(*g.model, LineRecord{level, lineType, from, to});
}

void appendBentSegment(Geometry& g, uint8_t level, uint8_t lineType, uint32_t from, uint32_t to,
                       int32_t value) {
    ArcRecord arc{static_cast<uint32_t>(std::min<uint64_t>(g.model->lineCount, UINT32_MAX)), value};
    appendLineRecord(*g.model, LineRecord{level, lineType, from, to});
    appendArcRecord(*g.model, arc);
}

bool transferred(const CurrentEntity& e) {
    return e.typeNumber != 0 && e.level != 0;
}

// Whether the entity's numbers transfer it; when not, the tally hears why.
bool takenOver(Geometry& g, const CurrentEntity& e) {
    if (transferred(e)) return true;
    noteNotTransferred(g.losses, e);
    return false;
}

void finishLine(Geometry& g, const CurrentEntity& e) {
    if (!takenOver(g, e)) return;
    MappedPoint a = notedPoint(g, e.x1, e.y1, Minima::Exact);
    MappedPoint b = notedPoint(g, e.x2, e.y2, Minima::Single);
    if (!onGrid(g, a) || !onGrid(g, b)) {
        countOffGrid(g, e.kind);
        return;
    }
    uint32_t from = storeSegmentPoint(g, a);
    uint32_t to = storeSegmentPoint(g, b);
    appendSegment(g, e.level, e.typeNumber, from, to);
}

void finishCircle(Geometry& g, const CurrentEntity& e) {
    if (takenOver(g, e)) writeCircle(g, e);
}

void finishArc(Geometry& g, const CurrentEntity& e) {
    if (takenOver(g, e)) writeArc(g, e);
}

// Where a record with a height is drawn, by its points on the grid: the arc
// through both points with that height over the chord (positive: clockwise
// from the first), or, from a point to itself, the circle of that radius
// about it.  The drawing's arc was found on the grid already; the record's
// may lie apart from it where the ends' truncation changes the chord much
// (a short chord under a large bulge), so it must stay on the grid too:
// within one unit, and a thousandth of its radius for that truncation.
[[gnu::noinline]] bool recordReachOnGrid(const Geometry& g, const PointRecord& from,
                                          const PointRecord& to, int32_t value) {
    CurvePoint f{static_cast<double>(from.x), static_cast<double>(from.y)};
    CurvePoint t{static_cast<double>(to.x), static_cast<double>(to.y)};
    double h = static_cast<double>(value);
    double chord = std::sqrt((t.x - f.x) * (t.x - f.x) + (t.y - f.y) * (t.y - f.y));
    AxisPoints reach;
    double radius = std::fabs(h);
    if (chord == 0) {
        reach = circleAxisPoints(f, radius);
    } else {
        double bulge = -2 * h / chord;  // counter-clockwise when positive, as a drawing's
        reach = bulgeAxisPoints(f, t, bulge);
        if (bulge != 0) radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    }
    double slack = 1.0 + radius / 1000;
    double top = static_cast<double>(g.maxCoordinate) + slack;
    for (int i = 0; i < reach.count; ++i) {
        const CurvePoint& p = reach.at[i];
        if (!(p.x >= -slack && p.x <= top && p.y >= -slack && p.y <= top)) return false;
    }
    return true;
}

// Any such arc lies within twice its height of its chord's box (a circle's
// radius is at most its height): most records are settled so, in integers
// and inline, since every bent record asks.
inline bool recordOnGrid(const Geometry& g, const PointRecord& from, const PointRecord& to,
                         int32_t value) {
    int64_t around = 2 * std::abs(int64_t{value}), grid = g.maxCoordinate;
    if (int64_t{std::min(from.x, to.x)} >= around && int64_t{std::min(from.y, to.y)} >= around &&
        int64_t{std::max(from.x, to.x)} + around <= grid &&
        int64_t{std::max(from.y, to.y)} + around <= grid)
        return true;
    return recordReachOnGrid(g, from, to, value);
}

}  // namespace

void writeCircle(Geometry& g, const CurrentEntity& e) {
    MappedPoint c = notedPoint(g, e.x1, e.y1, Minima::Exact);
    bool inside = settledByBox(g, circleBox({e.x1, e.y1}, e.radius)) ||
                  reachOnGrid(g, circleAxisPoints({e.x1, e.y1}, e.radius));
    if (!onGrid(g, c) || !inside) {
        countOffGrid(g, e.kind);
        return;
    }
    uint32_t centre = storeSegmentPoint(g, c);
    double scale = static_cast<double>(currentMapping(g).scale);
    appendBentSegment(g, e.level, e.typeNumber, centre, centre, trunc32(scale * e.radius));
}

void writeArc(Geometry& g, const CurrentEntity& e) {
    MappedPoint a = notedPoint(g, std::cos(e.endAngle) * e.radius + e.x1,
                               std::sin(e.endAngle) * e.radius + e.y1, Minima::Exact);
    MappedPoint b = notedPoint(g, std::cos(e.startAngle) * e.radius + e.x1,
                               std::sin(e.startAngle) * e.radius + e.y1, Minima::Single);
    bool inside =
        settledByBox(g, circleBox({e.x1, e.y1}, e.radius)) ||
        reachOnGrid(g, arcEntityAxisPoints({e.x1, e.y1}, e.radius, e.startAngle, e.endAngle));
    double scale = static_cast<double>(currentMapping(g).scale);
    double sweep = e.endAngle - e.startAngle;
    int32_t height = trunc32((1.0 - std::cos(sweep * 0.5)) * e.radius * scale);
    int32_t value = height;
    if (sweep < 0) value = trunc32(2.0 * (scale * e.radius) - static_cast<double>(height));
    bool drawn = inside && onGrid(g, a) && onGrid(g, b) &&
                 recordOnGrid(g, gridPoint(a), gridPoint(b), value);
    if (!drawn) {
        countOffGrid(g, e.kind);
        return;
    }
    uint32_t from = storeSegmentPoint(g, a);
    uint32_t to = storeSegmentPoint(g, b);
    appendBentSegment(g, e.level, e.typeNumber, from, to, value);
}

void noteReach(Geometry& g, double x, double y) {
    notedPoint(g, x, y, Minima::Exact);
}

CurrentEntity mirroredEntity(const CurrentEntity& e) {
    CurrentEntity m = e;
    m.x1 = -e.x1;
    if (e.kind == EntityKind::Arc) {
        m.startAngle = kHalfTurn - e.endAngle;
        m.endAngle = kHalfTurn - e.startAngle;
    }
    return m;
}

namespace {

// Converts a CIRCLE, ARC or INSERT in its plane: `finish` gets the entity in
// the drawing's coordinates; a tilted one is seen from above.
template <class Finish>
void finishInPlane(Geometry& g, const CurrentEntity& e, Finish finish) {
    switch (planeOf(e)) {
        case Plane::Up:
            finish(g, e);
            break;
        case Plane::Mirrored:
            finish(g, mirroredEntity(e));
            break;
        case Plane::Tilted:
            finishSeenFromAbove(g, e);
            break;
    }
}

// An INSERT of a block kept for its geometry is taken over by that geometry,
// whether or not it also adds a point.
void finishInsert(Geometry& g, const CurrentEntity& e) {
    if (e.typeNumber != 0)
        addTypedPoint(g, e.kind, e.x1, e.y1, e.typeNumber);
    else if (e.insert.definition < 0)
        noteNotTransferred(g.losses, e);
}

}  // namespace

namespace {

// A segment of the polyline that cannot be written: the polyline counts once.
void segmentOffGrid(Geometry& g) {
    PolylineState& p = g.polyline;
    if (p.offGridCounted) return;
    p.offGridCounted = true;
    countOffGrid(g, p.owner);
}

// Whether the segment between two vertices can be written: both on the
// grid, and its arc, when bulged, within one unit of it (its points on the
// axes are noted for the extents check whatever the ends).
// Inline, since every segment asks: a straight one only of its ends.
inline bool segmentOnGrid(Geometry& g, CurvePoint from, bool fromOnGrid, CurvePoint to,
                          bool toOnGrid, bool bulged, double negatedBulge) {
    bool inside = !bulged || settledByBox(g, bulgeBox(from, to, -negatedBulge)) ||
                  reachOnGrid(g, bulgeAxisPoints(from, to, -negatedBulge));
    if (inside && fromOnGrid && toOnGrid) return true;
    segmentOffGrid(g);
    return false;
}

}  // namespace

void startPolyline(Geometry& g, EntityKind owner) {
    g.polyline.vertexCount = 0;
    g.polyline.owner = owner;
    g.polyline.offGridCounted = false;
}

void addPolylineVertex(Geometry& g, const PolylineVertex& v) {
    PolylineState& p = g.polyline;
    p.lastLevel = v.level;
    p.lastLineType = v.typeNumber;
    if (v.typeNumber == 0 || v.level == 0) return;
    MappedPoint mapped = notedPoint(g, v.x, v.y, Minima::Exact);
    bool here = onGrid(g, mapped);
    CurvePoint drawn{v.x, v.y};
    PointRecord at{};
    uint32_t point = here ? storeSegmentPoint(g, mapped, &at) : 0;
    if (p.vertexCount == 0) {
        p.firstPoint = point;
        p.firstAt = at;
        p.firstDrawn = drawn;
        p.firstOnGrid = here;
        if (!here) segmentOffGrid(g);
    } else if (segmentOnGrid(g, p.previousDrawn, p.previousOnGrid, drawn, here, p.previousHasBulge,
                             p.previousNegatedBulge)) {
        if (!p.previousHasBulge) {
            appendSegment(g, v.level, v.typeNumber, p.previousPoint, point);
        } else {
            int32_t value = bulgeValue(p.previousAt, at, p.previousNegatedBulge);
            if (recordOnGrid(g, p.previousAt, at, value)) {
                appendBentSegment(g, v.level, v.typeNumber, p.previousPoint, point, value);
            } else {
                segmentOffGrid(g);
            }
        }
    }
    p.previousHasBulge = v.hasBulge;
    if (v.hasBulge) p.previousNegatedBulge = -v.bulge;
    p.previousPoint = point;
    p.previousAt = at;
    p.previousDrawn = drawn;
    p.previousOnGrid = here;
    ++p.vertexCount;
}

PolylineVertex vertexOf(const CurrentEntity& e) {
    PolylineVertex v;
    v.x = e.x1;
    v.y = e.y1;
    v.bulge = e.bulge;
    v.level = e.level;
    v.typeNumber = e.typeNumber;
    v.hasBulge = e.hasBulge;
    return v;
}

PolylineVertex mirroredVertex(PolylineVertex v) {
    v.x = -v.x;
    v.bulge = -v.bulge;
    return v;
}

namespace {

// The closing segment, from the last vertex to the first.
void writeClosingSegment(Geometry& g) {
    PolylineState& p = g.polyline;
    uint32_t from = p.previousPoint, to = p.firstPoint;
    if (!p.previousHasBulge) {
        appendSegment(g, p.lastLevel, p.lastLineType, from, to);
        return;
    }
    int32_t value = bulgeValue(p.previousAt, p.firstAt, p.previousNegatedBulge);
    if (!recordOnGrid(g, p.previousAt, p.firstAt, value)) {
        segmentOffGrid(g);
        return;
    }
    if (value < 0) {
        // Stored clockwise: the record runs from the first vertex to the last.
        value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
        uint32_t swap = from;
        from = to;
        to = swap;
    }
    appendBentSegment(g, p.lastLevel, p.lastLineType, from, to, value);
}

void closePolyline(Geometry& g, uint32_t flags) {
    PolylineState& p = g.polyline;
    if ((flags & 1u) != 0 && p.vertexCount > 0 && p.lastLevel != 0 && p.lastLineType != 0 &&
        segmentOnGrid(g, p.previousDrawn, p.previousOnGrid, p.firstDrawn, p.firstOnGrid,
                      p.previousHasBulge, p.previousNegatedBulge))
        writeClosingSegment(g);
    p.vertexCount = 0;
}

// A POLYLINE's own flags and plane decide what its vertices are: a mesh
// (16: polygon mesh, 64: polyface mesh) has none that form a path; a 3D
// polyline (8) is in the drawing's coordinates whatever its plane.
bool isMesh(const CurrentEntity& polyline) {
    return (polyline.flags & (16u | 64u)) != 0;
}

// A tilted one starts its plane's top view (g.tiltedPolyline).
VertexUse vertexUseOf(Geometry& g, const CurrentEntity& polyline) {
    if (isMesh(polyline)) return VertexUse::PassedOver;
    if ((polyline.flags & 8u) != 0) return VertexUse::AsRead;
    switch (planeOf(polyline)) {
        case Plane::Up:
            return VertexUse::AsRead;
        case Plane::Mirrored:
            return VertexUse::Mirrored;
        case Plane::Tilted:
            break;
    }
    return startTiltedPolyline(g, polyline, nullptr) ? VertexUse::Tilted : VertexUse::PassedOver;
}

void finishPolylineVertex(Geometry& g, const CurrentEntity& e) {
    // The frame of a spline-fit polyline (its own flag 16) is not drawn.
    if ((e.ownFlags & 16u) != 0) return;
    if (g.polyline.vertexUse != VertexUse::PassedOver && !transferred(e))
        noteVertexNotTransferred(g.losses, e);
    switch (g.polyline.vertexUse) {
        case VertexUse::AsRead:
            addPolylineVertex(g, vertexOf(e));
            break;
        case VertexUse::Mirrored:
            addPolylineVertex(g, mirroredVertex(vertexOf(e)));
            break;
        case VertexUse::Tilted:
            addPlacedVertex(g, g.tiltedPolyline, vertexOf(e), 0);
            break;
        case VertexUse::PassedOver:
            break;
    }
}

// ---- the held vertices of a lightweight polyline ----------------------------

// A vertex in the scratch file: x, y and bulge as their 8 bytes each, then
// level, type number and whether it has a bulge.
constexpr std::size_t kSpilledVertexSize = 3 * sizeof(double) + 3;

void spillVertices(LightweightVertices& v) {
    ScratchFile& s = v.spill;
    if (s.file == nullptr) s.failed = true;  // nothing to write to: the run reports it
    for (std::size_t i = 0; i < v.heldCount; ++i) {
        const PolylineVertex& h = v.held[i].vertex;
        unsigned char raw[kSpilledVertexSize];
        std::memcpy(raw, &h.x, sizeof h.x);
        std::memcpy(raw + 8, &h.y, sizeof h.y);
        std::memcpy(raw + 16, &h.bulge, sizeof h.bulge);
        raw[24] = h.level;
        raw[25] = h.typeNumber;
        raw[26] = h.hasBulge ? 1 : 0;
        appendScratch(s, raw, sizeof raw);
    }
    v.spilledCount += v.heldCount;
    v.heldCount = 0;
}

PolylineVertex unspilledVertex(ScratchFile& s) {
    unsigned char raw[kSpilledVertexSize];
    readScratch(s, raw, sizeof raw);
    PolylineVertex h;
    std::memcpy(&h.x, raw, sizeof h.x);
    std::memcpy(&h.y, raw + 8, sizeof h.y);
    std::memcpy(&h.bulge, raw + 16, sizeof h.bulge);
    h.level = raw[24];
    h.typeNumber = raw[25];
    h.hasBulge = raw[26] != 0;
    return h;
}

void holdVertex(LightweightVertices& v, const PolylineVertex& vertex) {
    if (v.heldCount == kHeldVertices) spillVertices(v);
    v.held[v.heldCount++].vertex = vertex;
}

// Converts the held vertices in their order, then empties the store.
}  // namespace

void finishHeldVertices(Geometry& g, Plane plane, PlacementState* placed) {
    LightweightVertices& v = *g.lightweight;
    auto take = [&g, plane, placed](const PolylineVertex& vertex) {
        if (plane == Plane::Tilted) return;
        PolylineVertex own = plane == Plane::Mirrored ? mirroredVertex(vertex) : vertex;
        if (placed != nullptr) {
            addPlacedVertex(g, *placed, own, 0);
        } else {
            addPolylineVertex(g, own);
        }
    };
    if (v.spilledCount > 0 && plane != Plane::Tilted && v.spill.file != nullptr) {
        rewindScratch(v.spill);
        for (uint64_t i = 0; i < v.spilledCount; ++i) take(unspilledVertex(v.spill));
    }
    for (std::size_t i = 0; i < v.heldCount; ++i) take(v.held[i].vertex);
    resetLightweightVertices(v);
}

Plane planeOf(const CurrentEntity& e) {
    double x = std::fabs(e.normalX), y = std::fabs(e.normalY), z = std::fabs(e.normalZ);
    if (e.normalX == 0 && e.normalY == 0 && e.normalZ == 0) return Plane::Up;
    if (e.normalZ != 0 && x * 64 < z && y * 64 < z)
        return e.normalZ > 0 ? Plane::Up : Plane::Mirrored;
    return Plane::Tilted;
}

void resetLightweightVertices(LightweightVertices& v) {
    if (v.spilledCount > 0 && v.spill.file != nullptr) clearScratch(v.spill);
    v.heldCount = 0;
    v.spilledCount = 0;
}

void anticipatePoint(const Geometry& g, double x, double y) {
    if (g.placement != nullptr) return;  // block coordinates: no hint
    MappedPoint v = mapPoint(currentMapping(g), x, y, Minima::Exact);
    prefetchPoint(*g.model, static_cast<uint32_t>(trunc32(v.x)),
                  static_cast<uint32_t>(trunc32(v.y)));
}

int32_t bulgeValue(const PointRecord& from, const PointRecord& to, double negatedBulge) {
    double dx = static_cast<double>(to.x) - static_cast<double>(from.x);
    double dy = static_cast<double>(to.y) - static_cast<double>(from.y);
    double chord = std::sqrt(dx * dx + dy * dy);
    return trunc32(chord * negatedBulge * 0.5);
}

namespace {

// An entity of paper space is passed over as if absent: a POLYLINE's vertices
// with it, up to its SEQEND, and an LWPOLYLINE's held vertices.
void passOverPaperSpace(Geometry& g, const CurrentEntity& e) {
    notePaperSpace(g.losses, e.kind);
    switch (e.kind) {
        case EntityKind::Polyline:
            startPolyline(g, EntityKind::Polyline);
            g.polyline.vertexUse = VertexUse::PassedOver;
            break;
        case EntityKind::SequenceEnd:
            g.polyline.vertexCount = 0;  // it closes nothing, but it ends its sequence
            g.polyline.vertexUse = VertexUse::AsRead;
            break;
        case EntityKind::LightweightPolyline:
            resetLightweightVertices(*g.lightweight);
            g.polyline.vertexCount = 0;
            g.polyline.vertexUse = VertexUse::AsRead;
            break;
        default:
            break;
    }
}

}  // namespace

void finishEntity(Geometry& g, const CurrentEntity& e) {
    if (e.paperSpace) {
        passOverPaperSpace(g, e);
        return;
    }
    if (g.placement != nullptr) {
        finishPlacedEntity(g, e);
        return;
    }
    switch (e.kind) {
        case EntityKind::Point:
            if (g.pointTypeForPoints != 0)
                addTypedPoint(g, e.kind, e.x1, e.y1, static_cast<uint8_t>(g.pointTypeForPoints));
            else
                countLoss(g.losses, LossReason::PointsOff, {});
            break;
        case EntityKind::Insert:
            finishInPlane(g, e, finishInsert);
            break;
        case EntityKind::Line:
            finishLine(g, e);
            break;
        case EntityKind::Circle:
            finishInPlane(g, e, finishCircle);
            break;
        case EntityKind::Arc:
            finishInPlane(g, e, finishArc);
            break;
        case EntityKind::Spline:
            finishSpline(g, e);
            break;
        case EntityKind::Ellipse:
            finishEllipse(g, e);
            break;
        case EntityKind::Polyline:
            startPolyline(g, EntityKind::Polyline);
            g.polyline.polylineFlags = e.flags;
            g.polyline.vertexUse = vertexUseOf(g, e);
            if (g.polyline.vertexUse == VertexUse::PassedOver)
                notePassedOver(g.losses, isMesh(e) ? LossReason::Mesh : LossReason::NoPlane,
                               e.kind);
            break;
        case EntityKind::Vertex:
            finishPolylineVertex(g, e);
            break;
        case EntityKind::SequenceEnd:
            if (g.polyline.vertexUse == VertexUse::Tilted)
                closePlacedPolyline(g, g.tiltedPolyline, g.polyline.polylineFlags);
            closePolyline(g, g.polyline.polylineFlags);
            g.polyline.vertexUse = VertexUse::AsRead;
            break;
        case EntityKind::LightweightPolyline:
            finishLightweightPolyline(g, e);
            break;
        default:
            break;
    }
}

void finishLightweightPolyline(Geometry& g, const CurrentEntity& e) {
    // Its plane is known now: its vertices are converted, then it closes.
    Plane plane = planeOf(e);
    bool seen = plane == Plane::Tilted && startTiltedPolyline(g, e, nullptr);
    if (seen) {
        finishHeldVertices(g, Plane::Up, &g.tiltedPolyline);
        closePlacedPolyline(g, g.tiltedPolyline, e.flags);
    } else {
        finishHeldVertices(g, plane, nullptr);
    }
    noteLightweightEnd(g.losses, plane == Plane::Tilted && !seen);
    closePolyline(g, e.flags);
    g.polyline.polylineFlags = e.flags;
    g.polyline.vertexUse = VertexUse::AsRead;
}

void startLightweightPolyline(Geometry& g) {
    startPolyline(g, EntityKind::LightweightPolyline);
}

void finishLightweightVertex(Geometry& g, const CurrentEntity& e) {
    if (!transferred(e)) noteHeldVertexNotTransferred(g.losses, e);
    holdVertex(*g.lightweight, vertexOf(e));
}

}  // namespace dxftzp
