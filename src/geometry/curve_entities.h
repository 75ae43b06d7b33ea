// SPLINE and ELLIPSE entities, and the elliptic images of circles, arcs and
// bulged segments under an unequal placement or seen in a tilted plane,
// drawn through the curve unit (geometry/curves.h): chains of segments and
// arcs within half an output unit of the curve.
//
// A curve of its own (a SPLINE, an ELLIPSE, a placed circle or arc) on a
// transferred layer (level and type number not 0) becomes a polyline of its
// own on its level and line type: the chain's vertices in order, each point
// with the rule of a polyline vertex (a new one gets the point type of POINT
// entities), its arcs as bulged segments.  A closed chain ends at its first
// point, on that point's index, so no segment is left over.  A curve within
// the tolerance of one point adds that point and writes no record; a full or
// partial ellipse within the tolerance of a circle writes exactly the records
// of the CIRCLE or ARC of that centre, radius and angles.  The polyline being
// drawn around the entity (inside a POLYLINE's vertices) stays as it was.
// A curve whose numbers describe none (curves.h: Malformed) is passed over and
// counted as such in the tally of losses.  A curve of its own is one entity:
// when a segment of its chain could not lie on the grid (geometry.h), the
// whole chain is taken back out of the model and the curve counted once as
// out of range; a piece of a polyline loses only its segments concerned.
//
// The curve's coordinates are the drawing's: a SPLINE's are always (its
// points project onto the drawing's plane as they are, and the projection of
// a NURBS is the NURBS of the projected points); an ELLIPSE whose plane is
// seen from below runs its parameter the other way, one in a tilted plane is
// the ellipse of the conjugate semi-diameters that its axes are seen as from
// above (its minor axis ratio times normal x major axis, in space; one whose
// normal gives no plane is passed over).  An ellipse seen through a placement
// or a tilted plane whose minor semi-axis is within the tolerance (a plane
// seen edge-on) is the segment it covers along its major axis, a piece of a
// polyline the segments to where it turns back and on.  Placed in a block's INSERT, a SPLINE is the
// curve of its placed points and directions (an affine map keeps a NURBS one); an ELLIPSE is the
// ellipse of its placed conjugate semi-diameters, turned into its axes.  Under a tilted INSERT
// both are placed in space, with their z, and then seen from above.
//
// The tolerance is half an output unit in drawing units, 0.5 / scale of the
// mapping in effect, so a reading with other extents recomputes it.  A
// reading that is read again is provisional: one whose mapping is only
// provisional (the header gives no usable extents, and the drawing is read
// again once its points are known), and one, not the last, in which a point
// landed off the grid already or the curve reaches so far off it that any
// chain of it will.  There a curve writes nothing: only where it reaches
// counts, the box that holds it (curves.h: splineBox, ellipseBox, to 1e-5 of
// its size) grown by that much, so that the points of any later reading lie
// inside the extents that it gives; a circular ellipse is written as its
// circle or arc in every reading.  For the extents check, a chain's points
// count as every point does, and besides them the farthest points of its
// arcs (noteReach).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/entity.h"
#include "geometry/geometry.h"
#include "geometry/placement.h"

namespace dxftzp {

// A fresh SPLINE: none of its runs spilled.
void resetSplineSpill(SplineSpill& spill);

// The reader holds `heldLimit` values of a run (points with their z, one
// each, or knots or weights): all but the last go to the run of the spill.
void spillPoints(SplineSpill& spill, SpillRun& run, std::vector<CurvePoint>& held,
                 std::vector<double>& zs);
void spillValues(SplineSpill& spill, SpillRun& run, std::vector<double>& held);

// Whether a file of the spill failed (the run reports it).
bool splineSpillFailed(const SplineSpill& spill);

// A SPLINE or ELLIPSE of the drawing, in the drawing's coordinates.
void finishSpline(Geometry& g, const CurrentEntity& e);
void finishEllipse(Geometry& g, const CurrentEntity& e);

// The same in a block, through the placement `p` (g.placement is not set).
void finishPlacedSpline(Geometry& g, const Placement& p, const CurrentEntity& e);
void finishPlacedEllipse(Geometry& g, const Placement& p, const CurrentEntity& e);

// A circle (full) or an arc of the block under an unequal placement: the
// elliptic arc `arc` (drawing coordinates) as a curve of its own, with the
// entity's numbers.
void finishEllipticArc(Geometry& g, const CurrentEntity& e, const EllipticArc& arc, bool full);

// A piece of the polyline being drawn: the chain of the elliptic arc between
// its ends, added as vertices with the level and line type given (its first
// and last vertex only when asked: the polyline's own vertices stand there),
// the bulge of its first piece given to the segment from the polyline's
// previous vertex.
void addEllipticPiece(Geometry& g, const EllipticArc& arc, uint8_t level, uint8_t lineType,
                      bool withStart, bool withEnd);

// The ellipse of conjugate semi-diameters u and v about (cx, cy), from the
// parameter t0 to t1 (downwards when t1 < t0): the same points as
// (cx, cy) + u cos t + v sin t, in the form of an ELLIPSE by its axes.
EllipseInput ellipseOfConjugates(const EllipticArc& arc);

}  // namespace dxftzp
