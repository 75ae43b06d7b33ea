#include "geometry/placement.h"

#include <cmath>

#include "geometry/curve_entities.h"
#include "geometry/curves.h"

namespace dxftzp {

namespace {

// A product that is 0 when either factor is, whatever the other (an infinite
// or NaN spacing of an array that has one column does not spoil its placement).
double term(double a, double b) {
    return a == 0 || b == 0 ? 0.0 : a * b;
}

// cos and sin of a rotation in degrees, exact for the multiples of 90.
void rotationOf(double degrees, double& c, double& s) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    if (d == 0) {
        c = 1, s = 0;
    } else if (d == 90) {
        c = 0, s = 1;
    } else if (d == 180) {
        c = -1, s = 0;
    } else if (d == 270) {
        c = 0, s = -1;
    } else {
        c = std::cos(d * (kPi / 180));
        s = std::sin(d * (kPi / 180));
    }
}

// The image of the circle (cx, cy) at height cz, radius r, between the
// angles t0 and t1.
EllipticArc ellipseOf(const Placement& p, double cx, double cy, double cz, double r, double t0,
                      double t1) {
    EllipticArc a{cx, cy, term(p.m00, r), term(p.m10, r), term(p.m01, r), term(p.m11, r), t0, t1};
    placePoint(p, a.cx, a.cy, cz);
    return a;
}

// A circle or an arc under an unequal placement: a curve of its own.
void finishEllipticEntity(Geometry& g, const Placement& p, const CurrentEntity& e, bool full) {
    double t0 = full ? 0.0 : e.startAngle;
    double sweep = full ? kFullTurn : e.endAngle - e.startAngle;
    if (sweep < 0) sweep += kFullTurn;  // arcs run counter-clockwise from start to end
    finishEllipticArc(g, e, ellipseOf(p, e.x1, e.y1, 0, e.radius, t0, t0 + sweep), full);
}

// The bulged segment from a to b (block coordinates, at height z) under an
// unequal placement: the points between its ends.
void addBulgePiece(Geometry& g, const Placement& p, double ax, double ay, double bx, double by,
                   double z, double bulge, uint8_t level, uint8_t lineType) {
    double dx = bx - ax, dy = by - ay;
    double k =
        (1 - bulge * bulge) / (4 * bulge);  // centre: the chord's middle, k chords to the left
    double cx = (ax + bx) * 0.5 - k * dy, cy = (ay + by) * 0.5 + k * dx;
    double t0 = std::atan2(ay - cy, ax - cx);
    EllipticArc a =
        ellipseOf(p, cx, cy, z, std::hypot(ax - cx, ay - cy), t0, t0 + 4 * std::atan(bulge));
    addEllipticPiece(g, a, level, lineType, false, false);
}

bool bulged(bool hasBulge, double bulge) {
    return hasBulge && bulge != 0;
}

// An entity of the plane a placement starts from: the normal of the
// drawing's plane and elevation 0, so that what finishes it takes it as it is.
CurrentEntity upright(CurrentEntity e) {
    e.normalX = e.normalY = 0;
    e.normalZ = 1;
    e.z1 = 0;
    return e;
}

void finishPlacedAsUp(Geometry& g, PlacementState& s, const CurrentEntity& e);

// A CIRCLE, ARC or INSERT through the map of its plane, then `outer`.
// False when its normal gives no axes.
bool finishTiltedPlaced(Geometry& g, const Placement& outer, const CurrentEntity& e) {
    Placement view;
    if (!topViewOfEntity(e, view)) return false;
    PlacementState seen;
    seen.placement = compose(outer, view);
    finishPlacedAsUp(g, seen, upright(e));
    return true;
}

// A 2D POLYLINE of the drawing's plane or its mirror, whose vertices are
// in its plane at its elevation (a 3D polyline's are in the block's space).
bool inPlaneOfItsOwn(const Geometry& g) {
    VertexUse use = g.polyline.vertexUse;
    return use == VertexUse::Mirrored ||
           (use == VertexUse::AsRead && (g.polyline.polylineFlags & 8u) == 0);
}

// A POLYLINE's vertex of the block as the POLYLINE's plane and kind make it.
void finishPlacedPolylineVertex(Geometry& g, PlacementState& s, const CurrentEntity& e) {
    if ((e.ownFlags & 16u) != 0) return;  // the frame of a spline-fit polyline
    switch (g.polyline.vertexUse) {
        case VertexUse::AsRead:
            // Only a 3D polyline's vertices under a tilted INSERT are moved by their z.
            addPlacedVertex(g, s, vertexOf(e), inPlaneOfItsOwn(g) ? 0.0 : e.z1);
            break;
        case VertexUse::Mirrored:
            addPlacedVertex(g, s, mirroredVertex(vertexOf(e)), 0);
            break;
        case VertexUse::Tilted:
            addPlacedVertex(g, g.tiltedPolyline, vertexOf(e), 0);
            break;
        case VertexUse::PassedOver:
            break;
    }
}

// An LWPOLYLINE of the block: its held vertices placed in its plane, then
// its closing piece; what is left to finish is the entity in the block's plane.
CurrentEntity placeLightweight(Geometry& g, PlacementState& s, const CurrentEntity& e) {
    if (planeOf(e) != Plane::Tilted && !hasDepth(s.placement)) {
        finishHeldVertices(g, planeOf(e), &s);
        closePlacedPolyline(g, s, e.flags);
        return e;
    }
    if (startTiltedPolyline(g, e, &s.placement)) {
        finishHeldVertices(g, Plane::Up, &g.tiltedPolyline);
        closePlacedPolyline(g, g.tiltedPolyline, e.flags);
    } else {
        finishHeldVertices(g, Plane::Tilted, &s);  // passed over
    }
    return upright(e);
}

// A CIRCLE, ARC or INSERT in its plane, any other entity as it is.  Under
// a placement with depth, every plane goes through its map, the elevation
// with it; without, the drawing's plane and its mirror are taken as the
// drawing's plane directly, as in the ENTITIES section.
void finishPlaced(Geometry& g, PlacementState& s, const CurrentEntity& read) {
    bool ownPlane = read.kind == EntityKind::Circle || read.kind == EntityKind::Arc ||
                    read.kind == EntityKind::Insert;
    if (!ownPlane) {
        finishPlacedAsUp(g, s, read);
        return;
    }
    Plane plane = planeOf(read);
    if (plane == Plane::Tilted || hasDepth(s.placement)) {
        finishTiltedPlaced(g, s.placement, read);
        return;
    }
    finishPlacedAsUp(g, s, upright(plane == Plane::Mirrored ? mirroredEntity(read) : read));
}

void finishPlacedAsUp(Geometry& g, PlacementState& s, const CurrentEntity& e) {
    const Placement& p = s.placement;
    CurrentEntity w = e;
    switch (e.kind) {
        case EntityKind::Point:
        case EntityKind::Insert:
            placePoint(p, w.x1, w.y1, e.z1);
            finishEntity(g, w);
            break;
        case EntityKind::Line:
            placePoint(p, w.x1, w.y1, e.z1);
            placePoint(p, w.x2, w.y2, e.z2);
            finishEntity(g, w);
            break;
        case EntityKind::Circle:
        case EntityKind::Arc:
            if (!p.uniform) {
                finishEllipticEntity(g, p, e, e.kind == EntityKind::Circle);
                break;
            }
            placePoint(p, w.x1, w.y1);
            w.radius = e.radius * p.scale;
            if (p.flip) {
                w.startAngle = kHalfTurn - e.endAngle;
                w.endAngle = kHalfTurn - e.startAngle;
            }
            if (p.turn != 0) {
                w.startAngle += p.turn;
                w.endAngle += p.turn;
            }
            finishEntity(g, w);
            break;
        case EntityKind::Polyline:
            finishEntity(g, w);
            // A tilted one's vertices are placed through its plane, then the block's
            // placement; with depth, so are those of every plane.
            if (hasDepth(p) && inPlaneOfItsOwn(g)) {
                startTiltedPolyline(g, e, &p);  // up or mirrored: a plane that has axes
                g.polyline.vertexUse = VertexUse::Tilted;
            } else if (g.polyline.vertexUse == VertexUse::Tilted) {
                startTiltedPolyline(g, e, &p);
            }
            break;
        case EntityKind::Vertex:
            finishPlacedPolylineVertex(g, s, e);
            break;
        case EntityKind::SequenceEnd:
            // A tilted polyline closes through its own plane, as finishEntity does it.
            if (g.polyline.vertexUse != VertexUse::Tilted)
                closePlacedPolyline(g, s, g.polyline.polylineFlags);
            finishEntity(g, w);
            break;
        case EntityKind::Spline:
            finishPlacedSpline(g, p, e);
            break;
        case EntityKind::Ellipse:
            finishPlacedEllipse(g, p, e);
            break;
        case EntityKind::LightweightPolyline:
            // Its plane is known now: its held vertices are placed, then it closes.
            finishEntity(g, placeLightweight(g, s, e));
            break;
        default:
            break;
    }
}

}  // namespace

namespace {

// a0 b0 + a1 b1 + a2 b2, the last term only where it is not 0: without
// depth, the top view composes exactly as the products of x and y alone.
double dot3(double a0, double b0, double a1, double b1, double a2, double b2) {
    double sum = term(a0, b0) + term(a1, b1);
    double last = term(a2, b2);
    return last == 0 ? sum : sum + last;
}

}  // namespace

Placement compose(const Placement& o, const Placement& i) {
    Placement c;
    c.m00 = dot3(o.m00, i.m00, o.m01, i.m10, o.m02, i.m20);
    c.m01 = dot3(o.m00, i.m01, o.m01, i.m11, o.m02, i.m21);
    c.m02 = dot3(o.m00, i.m02, o.m01, i.m12, o.m02, i.m22);
    c.m10 = dot3(o.m10, i.m00, o.m11, i.m10, o.m12, i.m20);
    c.m11 = dot3(o.m10, i.m01, o.m11, i.m11, o.m12, i.m21);
    c.m12 = dot3(o.m10, i.m02, o.m11, i.m12, o.m12, i.m22);
    c.m20 = dot3(o.m20, i.m00, o.m21, i.m10, o.m22, i.m20);
    c.m21 = dot3(o.m20, i.m01, o.m21, i.m11, o.m22, i.m21);
    c.m22 = dot3(o.m20, i.m02, o.m21, i.m12, o.m22, i.m22);
    c.tx = i.tx;
    c.ty = i.ty;
    placePoint(o, c.tx, c.ty, i.tz);
    c.tz = dot3(o.m20, i.tx, o.m21, i.ty, o.m22, i.tz) + o.tz;
    c.uniform = o.uniform && i.uniform;
    c.flip = o.flip != i.flip;
    c.scale = o.scale * i.scale;
    c.turn = o.turn + (o.flip ? -i.turn : i.turn);
    return c;
}

void finishSeenFromAbove(Geometry& g, const CurrentEntity& e) {
    if (!finishTiltedPlaced(g, Placement{}, e))
        notePassedOver(g.losses, LossReason::NoPlane, e.kind);
}

bool startTiltedPolyline(Geometry& g, const CurrentEntity& e, const Placement* outer) {
    Placement view;
    if (!topViewOfEntity(e, view)) return false;
    g.tiltedPolyline = PlacementState{};
    g.tiltedPolyline.placement = outer != nullptr ? compose(*outer, view) : view;
    return true;
}

bool topViewOfEntity(const CurrentEntity& e, Placement& view) {
    PlaneAxes axes;
    switch (planeOf(e)) {
        case Plane::Up:
            axes = PlaneAxes{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            break;
        case Plane::Mirrored:
            axes = PlaneAxes{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
            break;
        case Plane::Tilted:
            if (!planeAxesOf(e.normalX, e.normalY, e.normalZ, axes)) return false;
            break;
    }
    view = topViewOf(axes, e.z1);
    return true;
}

Placement insertPlacement(const Placement& outer, const CurrentEntity& insert, double baseX,
                          double baseY, double baseZ, InsertPlane plane, uint32_t column,
                          uint32_t row) {
    const InsertGroups& in = insert.insert;
    double c, s;
    rotationOf(in.rotation, c, s);
    Placement p;
    p.m00 = term(c, in.xScale);
    p.m01 = -term(s, in.yScale);
    p.m10 = term(s, in.xScale);
    p.m11 = term(c, in.yScale);
    // The cell's offset runs along the rotated axes, unscaled.
    double ox = term(column, in.columnSpacing), oy = term(row, in.rowSpacing);
    double offsetX = term(c, ox) - term(s, oy), offsetY = term(s, ox) + term(c, oy);
    p.tx = insert.x1 + offsetX - (term(p.m00, baseX) + term(p.m01, baseY));
    p.ty = insert.y1 + offsetY - (term(p.m10, baseX) + term(p.m11, baseY));
    p.m22 = in.zScale;
    // A tilted plane's map puts the insertion point at its elevation.
    p.tz = (plane == InsertPlane::Tilted ? 0.0 : insert.z1) - term(in.zScale, baseZ);
    p.uniform = std::fabs(in.xScale) == std::fabs(in.yScale);
    p.scale = std::fabs(in.xScale);
    bool mirrorX = in.xScale < 0, mirrorY = in.yScale < 0;
    if (mirrorX && mirrorY) {
        p.turn = kHalfTurn;  // both negative: half a turn
    } else if (mirrorX) {
        p.flip = true;
    } else if (mirrorY) {
        p.flip = true;  // -a: mirrored in x, then half a turn back
        p.turn = -kHalfTurn;
    }
    double turn = in.rotation * kDegreesToRadians;
    if (turn != 0) p.turn += turn;
    if (plane == InsertPlane::Mirrored) {
        p.m00 = -p.m00;
        p.m01 = -p.m01;
        p.tx = -p.tx;
        p.m22 = -p.m22;
        p.tz = -p.tz;
        p.flip = !p.flip;
        p.turn = -p.turn;
    }
    Placement view;
    if (plane == InsertPlane::Tilted && topViewOfEntity(insert, view)) p = compose(view, p);
    return compose(outer, p);
}

void closePlacedPolyline(Geometry& g, const PlacementState& s, uint32_t flags) {
    const PolylineState& poly = g.polyline;
    if (s.placement.uniform || (flags & 1u) == 0 || poly.vertexCount == 0 || poly.lastLevel == 0 ||
        poly.lastLineType == 0 || !bulged(s.previousHasBulge, s.previousBulge))
        return;
    addBulgePiece(g, s.placement, s.previousX, s.previousY, s.firstX, s.firstY, s.previousZ,
                  s.previousBulge, poly.lastLevel, poly.lastLineType);
}

void finishPlacedEntity(Geometry& g, const CurrentEntity& e) {
    // The placed form is in drawing coordinates: no placement while it is finished.
    PlacementState* s = g.placement;
    g.placement = nullptr;
    finishPlaced(g, *s, e);
    g.placement = s;
}

void addPlacedVertex(Geometry& g, PlacementState& s, const PolylineVertex& v, double z) {
    const Placement& p = s.placement;
    PolylineVertex w = v;
    placePoint(p, w.x, w.y, z);
    bool taken = v.typeNumber != 0 && v.level != 0;
    bool hasPrevious = g.polyline.vertexCount > 0;
    if (!p.uniform) {
        if (taken && hasPrevious && bulged(s.previousHasBulge, s.previousBulge))
            addBulgePiece(g, p, s.previousX, s.previousY, v.x, v.y, s.previousZ, s.previousBulge,
                          v.level, v.typeNumber);
        if (bulged(v.hasBulge, v.bulge))
            w.hasBulge = false;  // its piece follows with the next vertex
    } else if (p.flip) {
        w.bulge = -v.bulge;
    }
    addPolylineVertex(g, w);
    if (!taken) return;
    if (!hasPrevious) {
        s.firstX = v.x;
        s.firstY = v.y;
    }
    s.previousX = v.x;
    s.previousY = v.y;
    s.previousZ = z;
    s.previousHasBulge = v.hasBulge;
    if (v.hasBulge) s.previousBulge = v.bulge;
}

}  // namespace dxftzp
