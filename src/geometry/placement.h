// The placement of a block's entities by an INSERT, and the finishing of the
// entities so placed.
//
// An INSERT places the entities of its block: a block point p becomes
// M p + t in the drawing.  M scales by the INSERT's 41/42 and then rotates by
// its 50 (degrees); t moves the block's base point to the insertion point,
// and an array cell further along the rotated axes by its column and row
// spacings; an INSERT whose plane is mirrored negates x after all that.  A
// block inside a block composes the two placements.
//
// While a placement is in effect (Geometry::placement), finishEntity hands
// every entity to finishPlacedEntity, which finishes its placed form in
// drawing coordinates, so that it gives exactly the points and records of
// that form drawn directly.  A uniform placement (|41| = |42| at every level)
// keeps circles, arcs and bulged segments what they are: radii scaled, arc
// angles turned, and under a mirror the arc's ends exchanged and bulges
// negated.  An unequal one turns them into elliptic pieces, drawn as curves
// (geometry/curve_entities.h), as are the block's SPLINE and ELLIPSE
// entities.  Kinds that the placement does not know are passed over.
#pragma once

#include <cstdint>

#include "geometry/entity.h"
#include "geometry/geometry.h"

namespace dxftzp {

// The plane an INSERT lies in, as far as a placement can follow it; an INSERT
// in a tilted plane is not placed at all.
enum class InsertPlane : uint8_t { Up, Mirrored };

struct Placement {
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1;  // M, by rows
    double tx = 0, ty = 0;
    // Uniform: M is a rotation times `scale`, mirrored when `flip`; an arc's
    // angle a becomes (flip ? kHalfTurn - a : a) + turn.
    bool uniform = true;
    bool flip = false;
    double scale = 1;
    double turn = 0;
};

// The placement of one cell of an INSERT's array (column and row from 0),
// inside the placement `outer` of the block the INSERT stands in (the
// identity in the ENTITIES section), for a block whose base point is
// (baseX, baseY).
Placement insertPlacement(const Placement& outer, const CurrentEntity& insert, double baseX,
                          double baseY, InsertPlane plane, uint32_t column, uint32_t row);

inline void placePoint(const Placement& p, double& x, double& y) {
    // Terms with a zero factor are left out, so that an axis-parallel
    // placement gives exactly the products of the other axis.
    double X = 0, Y = 0;
    if (p.m00 != 0) X = p.m00 * x;
    if (p.m01 != 0) X += p.m01 * y;
    if (p.m10 != 0) Y = p.m10 * x;
    if (p.m11 != 0) Y += p.m11 * y;
    x = X + p.tx;
    y = Y + p.ty;
}

// What the geometry holds while the entities of a block are placed: the
// placement, and the block coordinates of the polyline being drawn, whose
// bulged segments an unequal placement turns into elliptic pieces.
struct PlacementState {
    Placement placement;
    double firstX = 0, firstY = 0;        // the first vertex taken over
    double previousX = 0, previousY = 0;  // the vertex taken over last
    bool previousHasBulge = false;
    double previousBulge = 0;
};

// Finish an entity of the block through g.placement (see finishEntity): its
// own plane resolved first, in the block's coordinates (a tilted one passed
// over), then placed.
void finishPlacedEntity(Geometry& g, const CurrentEntity& e);

// A polyline vertex of the block, its own plane resolved, through the placement.
void addPlacedVertex(Geometry& g, PlacementState& s, const PolylineVertex& v);

// An elliptic arc in drawing coordinates: the points (cx, cy) + u cos t + v sin t
// for t from t0 to t1 (downwards when t1 < t0).
struct EllipticArc {
    double cx, cy, ux, uy, vx, vy, t0, t1;
};

}  // namespace dxftzp
