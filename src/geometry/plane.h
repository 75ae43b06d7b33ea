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

// An affine map into the drawing's space: a point p = (x, y, z) becomes
// M p + t, and what the drawing shows of it is its x and y (its top view).
// A block's INSERT places its entities by one, the plane of an entity is
// one, and the two compose (geometry/placement.h).  Under the drawing's own
// plane and its mirror the x and y of a placed point do not depend on its z
// (m02 = m12 = 0); under a tilted one they do (hasDepth).
struct Placement {
    double m00 = 1, m01 = 0, m02 = 0;  // M, by rows
    double m10 = 0, m11 = 1, m12 = 0;
    double m20 = 0, m21 = 0, m22 = 1;
    double tx = 0, ty = 0, tz = 0;
    // Uniform: the top view's 2 x 2 part of M is a rotation times `scale`,
    // mirrored when `flip`; an arc's angle a becomes
    // (flip ? kHalfTurn - a : a) + turn.
    bool uniform = true;
    bool flip = false;
    double scale = 1;
    double turn = 0;
};

// Whether the z of a point moves it in the top view of `p`.
inline bool hasDepth(const Placement& p) {
    return p.m02 != 0 || p.m12 != 0;
}

// The plane of `axes` at elevation z: a point (x, y, h) of the plane, h
// above it, is x Ax + y Ay + (z + h) N in the drawing's space.  Never
// uniform: a tilted plane is seen shortened across its slope.
Placement topViewOf(const PlaneAxes& axes, double elevation);

// What the geometry holds while entities are placed: the placement, and the
// coordinates before placing of the polyline being drawn, whose bulged
// segments a placement that is not uniform turns into elliptic pieces.
struct PlacementState {
    Placement placement;
    double firstX = 0, firstY = 0;        // the first vertex taken over
    double previousX = 0, previousY = 0;  // the vertex taken over last
    double previousZ = 0;                 // its z, of a 3D polyline (0 in a plane)
    bool previousHasBulge = false;
    double previousBulge = 0;
};

}  // namespace dxftzp
