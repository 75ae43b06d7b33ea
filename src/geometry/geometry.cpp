#include "geometry/geometry.h"

#include <cmath>

#include "base/arithmetic.h"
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
    if (isNew && !g.model->overflow) g.model->points[index].pointType = static_cast<uint8_t>(g.pointTypeForPoints);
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
    ArcRecord arc{g.model->lineCount, value};
    appendLineRecord(*g.model, LineRecord{level, lineType, from, to});
    appendArcRecord(*g.model, arc);
}

bool transferred(const CurrentEntity& e) { return e.typeNumber != 0 && e.level != 0; }

void finishLine(Geometry& g, const CurrentEntity& e) {
    if (!transferred(e)) return;
    uint32_t from = addSegmentPoint(g, e.x1, e.y1, Minima::Exact);
    uint32_t to = addSegmentPoint(g, e.x2, e.y2, Minima::Single);
    appendSegment(g, e.level, e.typeNumber, from, to);
}

void finishCircle(Geometry& g, const CurrentEntity& e) {
    if (!transferred(e)) return;
    uint32_t centre = addSegmentPoint(g, e.x1, e.y1, Minima::Exact);
    double scale = static_cast<double>(currentMapping(g).scale);
    appendBentSegment(g, e.level, e.typeNumber, centre, centre, trunc32(scale * e.radius));
}

void finishArc(Geometry& g, const CurrentEntity& e) {
    if (!transferred(e)) return;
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

void finishVertex(Geometry& g, const CurrentEntity& e) {
    PolylineState& p = g.polyline;
    p.lastLevel = e.level;
    p.lastLineType = e.typeNumber;
    if (!transferred(e)) return;
    PointRecord at{};
    uint32_t point = addSegmentPoint(g, e.x1, e.y1, Minima::Exact, &at);
    if (p.vertexCount == 0) {
        p.firstPoint = point;
        p.firstAt = at;
    } else if (p.previousHasBulge) {
        int32_t value = bulgeValue(p.previousAt, at, p.previousNegatedBulge);
        appendBentSegment(g, e.level, e.typeNumber, p.previousPoint, point, value);
    } else {
        appendSegment(g, e.level, e.typeNumber, p.previousPoint, point);
    }
    p.previousHasBulge = e.hasBulge;
    if (e.hasBulge) p.previousNegatedBulge = -e.bulge;
    p.previousPoint = point;
    p.previousAt = at;
    ++p.vertexCount;
}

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

}  // namespace

void anticipatePoint(const Geometry& g, double x, double y) {
    if (g.placement != nullptr) return;  // block coordinates: no hint
    MappedPoint v = mapPoint(currentMapping(g), x, y, Minima::Exact);
    prefetchPoint(*g.model, static_cast<uint32_t>(trunc32(v.x)), static_cast<uint32_t>(trunc32(v.y)));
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
            break;
        case EntityKind::Insert:
            if (e.typeNumber != 0) addTypedPoint(g, e.x1, e.y1, e.typeNumber);
            break;
        case EntityKind::Line: finishLine(g, e); break;
        case EntityKind::Circle: finishCircle(g, e); break;
        case EntityKind::Arc: finishArc(g, e); break;
        case EntityKind::Polyline:
            g.polyline.vertexCount = 0;
            g.polyline.polylineFlags = e.flags;
            break;
        case EntityKind::Vertex: finishVertex(g, e); break;
        case EntityKind::SequenceEnd: closePolyline(g, g.polyline.polylineFlags); break;
        case EntityKind::LightweightPolyline:
            // Its vertices were finished as they were read; what is left is the close.
            closePolyline(g, e.flags);
            g.polyline.polylineFlags = e.flags;
            break;
        default:
            break;
    }
}

void startLightweightPolyline(Geometry& g) { g.polyline.vertexCount = 0; }

void finishLightweightVertex(Geometry& g, const CurrentEntity& e) {
    if (g.placement != nullptr) {
        finishPlacedLightweightVertex(g, e);
        return;
    }
    finishVertex(g, e);
}

}  // namespace dxftzp
