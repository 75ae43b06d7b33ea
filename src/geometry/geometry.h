// The geometry: every finished entity becomes points in the point table and
// line and arc records in the scratch files.
//
// A drawing point maps as model/mapping.h says, with the integer minima
// exact; the second point of a LINE and the start point of an ARC use the
// minima rounded to single precision first.  Arc values are sagittas in output units, positive when
// the arc runs clockwise from the record's first point to its second (y
// upwards); a circle is a record from its centre to itself with its radius.
//
// The entities of a block that an INSERT places reach the geometry in the
// block's coordinates while `placement` is set; they are finished in their
// placed form (geometry/placement.h).
//
// While it maps, the geometry also notes the rectangle of the drawing points
// it was given and whether each one landed inside the output grid, so that
// the conversion can tell whether the header's extents really enclose the
// drawing.
#pragma once

#include <cstdint>

#include "model/drawing_model.h"
#include "model/mapping.h"
#include "geometry/entity.h"

namespace dxftzp {

struct PolylineState {
    uint32_t vertexCount = 0;
    uint32_t firstPoint = 0;
    uint32_t previousPoint = 0;
    // The coordinates of those two points, as stored in the point table; the
    // arc values of bulged segments are computed from them.
    PointRecord firstAt{};
    PointRecord previousAt{};
    uint8_t lastLevel = 0;
    uint8_t lastLineType = 0;
    bool previousHasBulge = false;
    double previousNegatedBulge = 0.0;
    uint32_t polylineFlags = 0;  // the flags the POLYLINE itself had; SEQEND closes by them
};

struct PlacementState;

struct Geometry {
    DrawingModel* model = nullptr;
    const DrawingExtents* extents = nullptr;  // the header's mapping, as it stands
    bool fixedMapping = false;                // use `mapping` instead of the header's
    Mapping mapping{};
    uint32_t pointTypeForPoints = 0;
    uint32_t maxCoordinate = 65500;
    PolylineState polyline;
    ExtentsCheck check;
    PlacementState* placement = nullptr;  // the placement of a block's entities, while one is replayed
};

// Converts one finished entity by its kind.
void finishEntity(Geometry& g, const CurrentEntity& e);

// A lightweight polyline is a POLYLINE, its VERTEX entities and a SEQEND in
// one entity: it starts a polyline, finishes each vertex as it is complete,
// and closes at its end (finishEntity).
void startLightweightPolyline(Geometry& g);
void finishLightweightVertex(Geometry& g, const CurrentEntity& vertex);

// A hint only, once a point's drawing coordinates are read: maps them and
// prefetches their place in the point index (see prefetchPoint).
void anticipatePoint(const Geometry& g, double x, double y);

// The mapping in effect for the next point.
Mapping currentMapping(const Geometry& g);

// The arc value of a bulged segment between two stored points.
int32_t bulgeValue(const PointRecord& from, const PointRecord& to, double negatedBulge);

}  // namespace dxftzp
