// The placement of a block's entities by an INSERT, and the finishing of the
// entities so placed.
//
// An INSERT places the entities of its block: a block point p = (x, y, z)
// becomes M p + t in the drawing's space, of which the drawing shows x and
// y.  M scales by the INSERT's 41/42/43 and then rotates about z by its 50
// (degrees); t moves the block's base point (x, y and z) to the insertion
// point, and an array cell further along the rotated axes by its column and
// row spacings; the INSERT's plane takes all that into the drawing's space
// (up: as it is; mirrored: x and z negated; tilted: through its axes, at its
// elevation; geometry/plane.h).  A block inside a block composes the two
// placements.  Under a tilted INSERT the z of the block's entities moves
// their top view: a LINE's and a POINT's z, a 3D polyline's vertices, an
// ELLIPSE's centre and axes and a SPLINE's points are placed in space, and
// every entity of a plane of its own (CIRCLE, ARC, INSERT, 2D POLYLINE,
// LWPOLYLINE), up and mirrored ones too, goes through the map of its plane
// at its elevation, composed with the block's.
//
// An entity of a tilted plane, in the drawing or in a block, goes through
// the same machinery: the map of its plane (never uniform) is a placement
// of its own, composed with the block's.
//
// While a placement is in effect (Geometry::placement), finishEntity hands
// every entity to finishPlacedEntity, which finishes its placed form in
// drawing coordinates, so that it gives exactly the points and records of
// that form drawn directly.  A uniform placement (|41| = |42| at every level)
// keeps circles, arcs and bulged segments what they are: radii scaled, arc
// angles turned, and under a mirror the arc's ends exchanged and bulges
// negated.  An unequal one turns them into elliptic pieces, drawn as curves
// (geometry/curve_entities.h), as are the block's SPLINE and ELLIPSE
// entities; an elliptic piece whose minor axis is within half an output unit
// is the segment it is seen as (a plane seen edge-on).  Kinds that the
// placement does not know are passed over.
#pragma once

#include <cstdint>

#include "geometry/entity.h"
#include "geometry/geometry.h"
#include "geometry/plane.h"

namespace dxftzp {

// The plane an INSERT lies in: tilted, its block is placed in the plane and
// seen from above (the top view of the INSERT's plane after its own placement).
enum class InsertPlane : uint8_t { Up, Mirrored, Tilted };

// The placement of one cell of an INSERT's array (column and row from 0),
// inside the placement `outer` of the block the INSERT stands in (the
// identity in the ENTITIES section), for a block whose base point is
// (baseX, baseY, baseZ).
Placement insertPlacement(const Placement& outer, const CurrentEntity& insert, double baseX,
                          double baseY, double baseZ, InsertPlane plane, uint32_t column,
                          uint32_t row);

// The top view of the direction (x, y, z) placed by `p` (a semi-diameter,
// a tangent): M alone, no move.  Terms with a zero factor are left out, so
// that an axis-parallel placement gives exactly the products of the other
// axis, and a placement without depth exactly what it gives x and y.
inline void placeDirection(const Placement& p, double& x, double& y, double z = 0) {
    double X = 0, Y = 0;
    if (p.m00 != 0) X = p.m00 * x;
    if (p.m01 != 0) X += p.m01 * y;
    if (p.m02 != 0 && z != 0) X += p.m02 * z;
    if (p.m10 != 0) Y = p.m10 * x;
    if (p.m11 != 0) Y += p.m11 * y;
    if (p.m12 != 0 && z != 0) Y += p.m12 * z;
    x = X;
    y = Y;
}

// The top view of the point (x, y, z) placed by `p`.
inline void placePoint(const Placement& p, double& x, double& y, double z = 0) {
    placeDirection(p, x, y, z);
    x += p.tx;
    y += p.ty;
}

// `outer` after `inner`.
Placement compose(const Placement& outer, const Placement& inner);

// The map of the entity's plane at its elevation (CurrentEntity::z1): the
// drawing's plane (up), its mirror (x and z negated) or a tilted plane by its
// axes; false when a tilted normal gives no axes (geometry/plane.h).
bool topViewOfEntity(const CurrentEntity& e, Placement& view);

// Finish an entity of the block through g.placement (see finishEntity): its
// own plane resolved first, in the block's coordinates (a tilted one seen
// from above), then placed.
void finishPlacedEntity(Geometry& g, const CurrentEntity& e);

// A CIRCLE, ARC or INSERT of a tilted plane (g.placement not set): its top
// view, the circle or arc as the ellipse or elliptic arc it is seen as.
void finishSeenFromAbove(Geometry& g, const CurrentEntity& e);

// The vertices of a tilted polyline go through g.tiltedPolyline, the top view
// of its plane (composed with the block's placement inside a block).  Starts
// it for the POLYLINE or LWPOLYLINE `e`, inside the placement `outer` (null
// in the ENTITIES section): false when its normal gives no axes.
bool startTiltedPolyline(Geometry& g, const CurrentEntity& e, const Placement* outer);

// Before a polyline through `s` closes by `flags`: the elliptic piece of its
// bulged closing segment, when `s` is not uniform.
void closePlacedPolyline(Geometry& g, const PlacementState& s, uint32_t flags);

// A polyline vertex of the block, its own plane resolved, through the
// placement: at height z (a 3D polyline's vertex; 0 in a plane).
void addPlacedVertex(Geometry& g, PlacementState& s, const PolylineVertex& v, double z);

// An elliptic arc in drawing coordinates: the points (cx, cy) + u cos t + v sin t
// for t from t0 to t1 (downwards when t1 < t0).
struct EllipticArc {
    double cx, cy, ux, uy, vx, vy, t0, t1;
};

}  // namespace dxftzp
