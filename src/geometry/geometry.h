// The geometry: every finished entity becomes points in the point table and
// line and arc records in the scratch files.
//
// A drawing point maps as model/mapping.h says, with the integer minima
// exact; the second point of a LINE and the start point of an ARC use the
// minima rounded to single precision first.  Arc values are sagittas in output units, positive when
// the arc runs clockwise from the record's first point to its second (y
// upwards); a circle is a record from its centre to itself with its radius.
//
// Entities drawn in a plane of their own (CIRCLE, ARC, INSERT, a POLYLINE's
// vertices, LWPOLYLINE) give their points in that plane's coordinates.  A
// plane seen from below, as every mirror command writes it, is the
// drawing's plane with x negated (and arcs and bulges turning the other
// way); a tilted plane is seen from above (geometry/plane.h): its points
// at its elevation through its axes, its circles, arcs and bulged segments
// as the elliptic pieces they are seen as (geometry/placement.h).  A normal
// that gives no axes (one that is not finite) passes its entities over.
// Polygon and polyface meshes and the frame
// vertices of spline-fit polylines are passed over too: they are no path.
// LINE, POINT and 3D polylines are in the drawing's coordinates, and so are
// SPLINE and ELLIPSE, which become chains of segments and arcs within half an
// output unit (geometry/curve_entities.h).
//
// A lightweight polyline names its plane after its vertices, so its
// vertices are held until its end (LightweightVertices) and only then
// converted, in their order.
// The entities of a block that an INSERT places reach the geometry in the
// block's coordinates while `placement` is set; they are finished in their
// placed form (geometry/placement.h).
//
// While it maps, the geometry also notes the rectangle of the drawing points
// it was given and whether each one landed inside the output grid, so that
// the conversion can tell whether the header's extents really enclose the
// drawing, and it tells the tally of losses (loss_tally.h) what it passes
// over and why.  The points of circles and arcs on the axes through their
// centres (geometry/arc_reach.h) count as such points too: the extents must
// hold where an arc reaches, not only its ends.
//
// Nothing leaves the grid: an entity with a point whose mapping does not
// truncate into 0..maxCoordinate, or a circle or arc reaching more than one
// unit beyond it, is passed over whole and counted as out of range; a
// polyline loses only the segments concerned (those of such a vertex, and a
// bulged segment that reaches beyond).  With extents that enclose the
// drawing that leaves only points too far out to count for them (not finite,
// or of a magnitude of 1e9 or more).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/curves.h"
#include "geometry/entity.h"
#include "geometry/loss_tally.h"
#include "geometry/plane.h"
#include "io/scratch_file.h"
#include "model/drawing_model.h"
#include "model/mapping.h"
#include "tzp/format.h"

namespace dxftzp {

// How an entity's plane lies, seen from above the drawing.
enum class Plane : uint8_t {
    Up,        // the drawing's plane: coordinates as they are
    Mirrored,  // the drawing's plane seen from below: x negated
    Tilted,    // any other: seen from above
};

// The plane of the entity's normal: up when it is (0, 0, 0) or when z
// outweighs x and y each more than 64 times over, upwards; mirrored when the
// same holds downwards; tilted otherwise (also for a NaN).
Plane planeOf(const CurrentEntity& e);

// What becomes of the VERTEX entities up to the next SEQEND.
enum class VertexUse : uint8_t {
    AsRead,      // in the drawing's coordinates
    Mirrored,    // x and bulge negated
    Tilted,      // through the map of the polyline's plane (Geometry::tiltedPolyline)
    PassedOver,  // a mesh, or a plane without axes: as if absent
};

// One vertex of a polyline as it is converted.
struct PolylineVertex {
    double x = 0, y = 0;
    double bulge = 0;  // meaningful only with hasBulge
    uint8_t level = 0;
    uint8_t typeNumber = 0;
    bool hasBulge = false;
};

struct PolylineState {
    uint64_t vertexCount = 0;  // 64 bits, as every count of a run: no drawing makes it wrap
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
    VertexUse vertexUse = VertexUse::AsRead;  // set by the POLYLINE, until its SEQEND
    // The drawing coordinates of the first and the previous vertex, and
    // whether each landed on the grid (a vertex that did not has no point,
    // and its segments are not written).
    CurvePoint firstDrawn{}, previousDrawn{};
    bool firstOnGrid = false, previousOnGrid = false;
    // The entity the polyline is, for the tally, and whether it has counted
    // a segment that left the grid.
    EntityKind owner = EntityKind::Polyline;
    bool offGridCounted = false;
};

// The vertices of the lightweight polyline being read, in their order: up to
// kHeldVertices in memory, the earlier ones, in blocks of that many, in a
// scratch file, so that a polyline of any length takes bounded memory.  The
// run gives the file; a write or read that fails marks it failed, which the
// run reports at its end.
constexpr std::size_t kHeldVertices = 4096;

// A slot of the held vertices, left unwritten when built: the store is built
// anew for every run, and zeroing its 128 KB, which a polyline writes before
// it reads them, was a large part of the time of a small drawing.
union HeldVertex {
    HeldVertex() {}
    PolylineVertex vertex;
};

struct LightweightVertices {
    HeldVertex held[kHeldVertices];  // the first heldCount written
    std::size_t heldCount = 0;
    uint64_t spilledCount = 0;  // in `spill`, before those held
    ScratchFile spill;
};

// Empties the vertices for a fresh reading (a failure stays marked).
void resetLightweightVertices(LightweightVertices& v);

struct Geometry {
    DrawingModel* model = nullptr;
    const DrawingExtents* extents = nullptr;  // the header's mapping, as it stands
    bool fixedMapping = false;                // use `mapping` instead of the header's
    Mapping mapping{};
    uint32_t pointTypeForPoints = 0;
    uint32_t maxCoordinate = tzp::kCoordinateRange;  // at most that: a grid point fits 31 bits
    PolylineState polyline;
    LightweightVertices* lightweight = nullptr;  // needed in conversion mode
    ExtentsCheck check;
    PlacementState* placement =
        nullptr;                    // the placement of a block's entities, while one is replayed
    PlacementState tiltedPolyline;  // while VertexUse::Tilted: the top view of its plane
    LossTally losses{};             // what this reading passed over, for the report
    bool curveArcs = true;          // false: curves as chords alone (to measure what the arcs save)
    // The reading is kept even when a point lands off the grid (else it is
    // read again then).
    bool keptAnyway = false;
    // The placed points of a block's SPLINE, kept for the next one.
    std::vector<CurvePoint> placedControlPoints, placedFitPoints;
    SplineSpill* splineSpill = nullptr;  // the run's; none: every fit point is held
};

// Converts one finished entity by its kind.
void finishEntity(Geometry& g, const CurrentEntity& e);

// A lightweight polyline is a POLYLINE, its VERTEX entities and a SEQEND in
// one entity: it starts a polyline, holds each vertex as it is complete
// (with the entity's level and type number at that moment), and at its end
// (finishEntity) converts them in the entity's plane and closes.
void startLightweightPolyline(Geometry& g);
void finishLightweightPolyline(Geometry& g, const CurrentEntity& e);
void finishLightweightVertex(Geometry& g, const CurrentEntity& vertex);

// A hint only, once a point's drawing coordinates are read: maps them and
// prefetches their place in the point index (see prefetchPoint).
void anticipatePoint(const Geometry& g, double x, double y);

// 180 degrees in the drawing's radians: a mirrored arc runs from P - end to P - start.
constexpr double kHalfTurn = 180 * kDegreesToRadians;

// A CIRCLE, ARC or INSERT of a plane seen from below, in the drawing's plane.
CurrentEntity mirroredEntity(const CurrentEntity& e);

// A polyline vertex as the entity gives it, and the same in a plane seen from
// below: x negated, and the bulge, since the segment turns the other way.
PolylineVertex vertexOf(const CurrentEntity& e);
PolylineVertex mirroredVertex(PolylineVertex v);

// The next vertex of the polyline being drawn, in drawing coordinates: its
// point, and the segment from the vertex before it.
void addPolylineVertex(Geometry& g, const PolylineVertex& v);

// Converts the held vertices of a lightweight polyline in their order, in
// its plane (up or mirrored; none for any other), through the placement
// `placed` when one is given; then empties them.
void finishHeldVertices(Geometry& g, Plane plane, PlacementState* placed);

// The mapping in effect for the next point.
Mapping currentMapping(const Geometry& g);

// The records of a CIRCLE or an ARC in the drawing's coordinates, its
// numbers already found to transfer it.
void writeCircle(Geometry& g, const CurrentEntity& e);
void writeArc(Geometry& g, const CurrentEntity& e);

// A drawing point that drawn geometry reaches without a point of its own (an
// arc of a curve's chain bulging out between its vertices): it counts for
// the extents check alone.
void noteReach(Geometry& g, double x, double y);

// Begins a polyline that the tally counts as `owner` (POLYLINE, LWPOLYLINE,
// or a curve drawn as one).
void startPolyline(Geometry& g, EntityKind owner);

// The arc value of a bulged segment between two stored points.
int32_t bulgeValue(const PointRecord& from, const PointRecord& to, double negatedBulge);

}  // namespace dxftzp
