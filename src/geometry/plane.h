// The planes entities are drawn in, and the maps that take a plane's or a
// block's coordinates into the drawing's.
//
// An entity drawn in a plane of its own gives its points in that plane's
// coordinates.  The plane's axes follow from its normal N (the extrusion
// direction, groups 210/220/230) by the arbitrary axis rule of the drawing
// format: with N of unit length, its x axis is (0, 1, 0) x N when N lies
// within 1/64 of the drawing's z axis in both x and y, else (0, 0, 1) x N,
// scaled to unit length; its y axis is N x (x axis).  A point (x, y) at the
// plane's elevation z is x Ax + y Ay + z N in the drawing's space; seen from
// above, its x and y are what the drawing shows.  The normal (0, 0, -1)
// gives Ax = (-1, 0, 0) and Ay = (0, 1, 0): the mirrored plane, x negated.
#pragma once

namespace dxftzp {

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

struct PlaneAxes {
    Vector3 x, y, normal;  // unit vectors in the drawing's space
};

// The axes of the plane of normal (nx, ny, nz); false when the normal has no
// direction that axes can follow (a zero vector, or a coordinate that is not
// finite).  Any finite magnitude is taken, however large or small.
bool planeAxesOf(double nx, double ny, double nz, PlaneAxes& axes);

// An affine map into the drawing's plane: a point p becomes M p + t.  A
// block's INSERT places its entities by one, the top view of a plane is one,
// and the two compose (geometry/placement.h).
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

// The top view of the plane of `axes`: a point (x, y) at elevation z
// becomes its x and y in the drawing.  Never uniform: a tilted plane is seen
// shortened across its slope.
Placement topViewOf(const PlaneAxes& axes, double elevation);

// What the geometry holds while entities are placed: the placement, and the
// coordinates before placing of the polyline being drawn, whose bulged
// segments a placement that is not uniform turns into elliptic pieces.
struct PlacementState {
    Placement placement;
    double firstX = 0, firstY = 0;        // the first vertex taken over
    double previousX = 0, previousY = 0;  // the vertex taken over last
    bool previousHasBulge = false;
    double previousBulge = 0;
};

}  // namespace dxftzp
