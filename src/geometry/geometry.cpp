#include "geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/arithmetic.h"
#include "geometry/curve_entities.h"
#include "geometry/placement.h"

namespace dxftzp {

Mapping currentMapping(const Geometry& g) {
    if (g.fixedMapping) return g.mapping;
    return Mapping{g.extents->minX, g.extents->minY, g.extents->scale};
}

namespace {

// Maps a drawing point and finds or appends it; `isNew` tells whether it was
// appended.  `at` receives the output coordinates, which are those of the
// point at the returned index (unless the full table refused the point; the
// conversion is then given up).
uint32_t addPoint(Geometry& g, double x, double y, Minima minima, bool& isNew,
                  PointRecord* at = nullptr) {
    Mapping m = currentMapping(g);
    MappedPoint v = mapPoint(m, x, y, minima);
    notePoint(g.check, x, y, v, m, g.fixedMapping, g.maxCoordinate);
    uint32_t X = static_cast<uint32_t>(trunc32(v.x));
    uint32_t Y = static_cast<uint32_t>(trunc32(v.y));
    if (at != nullptr) *at = PointRecord{X, Y, 0, 0};
    return findOrAppendPoint(*g.model, X, Y, isNew);
}

// A point of a segment: a new point gets the point type of POINT entities.
uint32_t addSegmentPoint(Geometry& g, double x, double y, Minima minima,
                         PointRecord* at = nullptr) {
    bool isNew = false;
    uint32_t index = addPoint(g, x, y, minima, isNew, at);
    if (isNew && !g.model->overflow)
        g.model->points[index].pointType = static_cast<uint8_t>(g.pointTypeForPoints);
    return index;
}

// A POINT or INSERT: the point type is set also on an existing point.
void addTypedPoint(Geometry& g, double x, double y, uint8_t pointType) {
    bool isNew = false;
    uint32_t index = addPoint(g, x, y, Minima::Exact, isNew);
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
    uint32_t from = addSegmentPoint(g, e.x1, e.y1, Minima::Exact);
    uint32_t to = addSegmentPoint(g, e.x2, e.y2, Minima::Single);
    appendSegment(g, e.level, e.typeNumber, from, to);
}

void finishCircle(Geometry& g, const CurrentEntity& e) {
    if (takenOver(g, e)) writeCircle(g, e);
}

void finishArc(Geometry& g, const CurrentEntity& e) {
    if (takenOver(g, e)) writeArc(g, e);
}

}  // namespace

void writeCircle(Geometry& g, const CurrentEntity& e) {
    uint32_t centre = addSegmentPoint(g, e.x1, e.y1, Minima::Exact);
    double scale = static_cast<double>(currentMapping(g).scale);
    appendBentSegment(g, e.level, e.typeNumber, centre, centre, trunc32(scale * e.radius));
}

void writeArc(Geometry& g, const CurrentEntity& e) {
    uint32_t from = addSegmentPoint(g, std::cos(e.endAngle) * e.radius + e.x1,
                                    std::sin(e.endAngle) * e.radius + e.y1, Minima::Exact);
    uint32_t to = addSegmentPoint(g, std::cos(e.startAngle) * e.radius + e.x1,
                                  std::sin(e.startAngle) * e.radius + e.y1, Minima::Single);
    double scale = static_cast<double>(currentMapping(g).scale);
    double sweep = e.endAngle - e.startAngle;
    int32_t height = trunc32((1.0 - std::cos(sweep * 0.5)) * e.radius * scale);
    int32_t value = height;
    if (sweep < 0) value = trunc32(2.0 * (scale * e.radius) - static_cast<double>(height));
    appendBentSegment(g, e.level, e.typeNumber, from, to, value);
}

void noteReach(Geometry& g, double x, double y) {
    Mapping m = currentMapping(g);
    notePoint(g.check, x, y, mapPoint(m, x, y, Minima::Exact), m, g.fixedMapping, g.maxCoordinate);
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
        addTypedPoint(g, e.x1, e.y1, e.typeNumber);
    else if (e.insert.definition < 0)
        noteNotTransferred(g.losses, e);
}

}  // namespace

void addPolylineVertex(Geometry& g, const PolylineVertex& v) {
    PolylineState& p = g.polyline;
    p.lastLevel = v.level;
    p.lastLineType = v.typeNumber;
    if (v.typeNumber == 0 || v.level == 0) return;
    PointRecord at{};
    uint32_t point = addSegmentPoint(g, v.x, v.y, Minima::Exact, &at);
    if (p.vertexCount == 0) {
        p.firstPoint = point;
        p.firstAt = at;
    } else if (p.previousHasBulge) {
        int32_t value = bulgeValue(p.previousAt, at, p.previousNegatedBulge);
        appendBentSegment(g, v.level, v.typeNumber, p.previousPoint, point, value);
    } else {
        appendSegment(g, v.level, v.typeNumber, p.previousPoint, point);
    }
    p.previousHasBulge = v.hasBulge;
    if (v.hasBulge) p.previousNegatedBulge = -v.bulge;
    p.previousPoint = point;
    p.previousAt = at;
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

void closePolyline(Geometry& g, uint32_t flags) {
    PolylineState& p = g.polyline;
    if ((flags & 1u) != 0 && p.vertexCount > 0 && p.lastLevel != 0 && p.lastLineType != 0) {
        uint32_t from = p.previousPoint, to = p.firstPoint;
        if (!p.previousHasBulge) {
            appendSegment(g, p.lastLevel, p.lastLineType, from, to);
        } else {
            int32_t value = bulgeValue(p.previousAt, p.firstAt, p.previousNegatedBulge);
            if (value < 0) {
                // Stored clockwise: the record runs from the first vertex to the last.
                value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
                uint32_t swap = from;
                from = to;
                to = swap;
            }
            appendBentSegment(g, p.lastLevel, p.lastLineType, from, to, value);
        }
    }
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
        const PolylineVertex& h = v.held[i];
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
    v.held[v.heldCount++] = vertex;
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
    for (std::size_t i = 0; i < v.heldCount; ++i) take(v.held[i]);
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

void finishEntity(Geometry& g, const CurrentEntity& e) {
    if (g.placement != nullptr) {
        finishPlacedEntity(g, e);
        return;
    }
    switch (e.kind) {
        case EntityKind::Point:
            if (g.pointTypeForPoints != 0)
                addTypedPoint(g, e.x1, e.y1, static_cast<uint8_t>(g.pointTypeForPoints));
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
            g.polyline.vertexCount = 0;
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
    g.polyline.vertexCount = 0;
}

void finishLightweightVertex(Geometry& g, const CurrentEntity& e) {
    if (!transferred(e)) noteHeldVertexNotTransferred(g.losses, e);
    holdVertex(*g.lightweight, vertexOf(e));
}

}  // namespace dxftzp
