#include "geometry/plane.h"

#include <cmath>

namespace dxftzp {

namespace {

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// `v` scaled to unit length; false when it has none.  It is divided by its
// largest coordinate first, so that no square overflows or vanishes.
bool unitOf(Vector3 v, Vector3& unit) {
    double largest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    if (!(largest > 0) || !std::isfinite(largest)) return false;
    v = {v.x / largest, v.y / largest, v.z / largest};
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    unit = {v.x / length, v.y / length, v.z / length};
    return true;
}

}  // namespace

bool planeAxesOf(double nx, double ny, double nz, PlaneAxes& axes) {
    if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz)) return false;
    if (!unitOf({nx, ny, nz}, axes.normal)) return false;
    const Vector3& n = axes.normal;
    constexpr double kPolarCap = 1.0 / 64;
    Vector3 world = std::fabs(n.x) < kPolarCap && std::fabs(n.y) < kPolarCap ? Vector3{0, 1, 0}
                                                                             : Vector3{0, 0, 1};
    // N is a unit vector off the chosen world axis, so both products have a length.
    if (!unitOf(cross(world, n), axes.x)) return false;
    return unitOf(cross(n, axes.x), axes.y);
}

Placement topViewOf(const PlaneAxes& a, double elevation) {
    Placement p;
    p.m00 = a.x.x;
    p.m01 = a.y.x;
    p.m02 = a.normal.x;
    p.m10 = a.x.y;
    p.m11 = a.y.y;
    p.m12 = a.normal.y;
    p.m20 = a.x.z;
    p.m21 = a.y.z;
    p.m22 = a.normal.z;
    // An elevation that is 0 (or a normal straight across) moves nothing.
    p.tx = elevation == 0 || a.normal.x == 0 ? 0.0 : a.normal.x * elevation;
    p.ty = elevation == 0 || a.normal.y == 0 ? 0.0 : a.normal.y * elevation;
    p.tz = elevation == 0 || a.normal.z == 0 ? 0.0 : a.normal.z * elevation;
    p.uniform = false;
    p.scale = 1;
    return p;
}

}  // namespace dxftzp
