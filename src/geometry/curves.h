// Curves as chains: a SPLINE (B-spline or NURBS) or an ELLIPSE approximated
// by straight pieces and circular arcs within a tolerance, in the form of
// polyline vertices, so that the polyline records take them as they come.
//
// What comes out.  For a curve that needs it, a chain of vertices in order
// along the curve, each with the bulge of the piece to the next vertex: 0 for
// a chord, else the tangent of a quarter of the arc's included angle,
// positive when the arc runs counter-clockwise (y upwards).  |bulge| <= 1, so
// no piece turns by more than a half-turn.  The first vertex is the curve's
// start point, the last its end point and carries bulge 0.  A closed curve
// (its end meets its start) repeats its first vertex bit for bit as the
// last, and the result says `closed`; the caller writes the chain as an open
// polyline of all vertices.  An open chain of V vertices with A arcs costs
// V - 1 line records and A arc records (chainRecords).
//
// The guarantee.  Every point of the curve lies within `tolerance` of the
// chain and every point of the chain within `tolerance` of the curve (the
// caller passes half an output unit in drawing units, 0.5 / scale).  It holds
// by construction: the curve is cut into rational Bezier pieces, which lie in
// the hull of their control points, and split where a chain piece may end
// (coarsely where arcs serve, finer where a chord is tried or an arc ends).  A chord is
// checked against the hulls of the pieces it spans (the points near a
// segment form a convex set); an arc against the pieces themselves: inside
// its wedge the squared distance from its centre, a polynomial of the piece
// whose Bernstein coefficients bound it, stays within the ring about the arc,
// past its ends the piece stays near them; a piece these bounds do not
// decide is split.  Since a chain piece starts and ends on the curve and the
// curve runs continuously between, the curve near the piece also means the
// piece near the curve.  Vertices are points of the curve.  Each piece is
// about as long as the tolerance allows; an arc is used only where it reaches
// beyond what two chords reach (it costs two records), and only with a
// sagitta of at least
// twice the tolerance (a whole output unit at half a unit of tolerance),
// so that its stored value does not vanish.  At a join of two pieces where the tangent turns by
// more than 0.05 radians (a knot of full multiplicity, a doubled control point) the chain keeps a
// vertex.  A tolerance below what the numbers resolve (1e-9 of the curve's size, 1e-12 of its
// coordinates) is raised to that.
//
// Other answers.  A curve that lies within the tolerance of its start point
// (all its control points do, or every piece of it collapses onto that
// point) is the single vertex of that point (`Point`):
// the caller adds the point and writes no record.  A full ellipse whose axes
// differ by at most the tolerance is a `Circle` (centre, radius the mean of
// the axes, exactly the major axis for ratio 1), a partial one an `Arc` (the
// centre, radius and angles of an ARC entity): the caller writes them as it
// writes CIRCLE and ARC; nothing is passed to the sink then.  Input that
// describes no curve is `Malformed`, with the fault; nothing is passed to the
// sink either, since every check is made before the first vertex.
//
// Callers guarantee: the spans of the input stay valid for the call; the sink
// does not call back into this unit.  Time is linear in the number of control
// points (or fit points) and in the number of vertices; memory is that of the
// longest chain piece (at most 16384 vertices of the subdivided curve, each
// with its piece), besides the cubic that a fit-point spline held in memory
// becomes (interpolateFitPoints); spilled fit points (SpilledFitPoints) are
// interpolated through the scratch files and their cubic is made piece by
// piece as the chain needs it, in a few kilobytes; spilled control points,
// weights and knots (SpilledControl) are checked and cut into pieces as they
// are read, a few thousand at a time.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "io/scratch_file.h"

namespace dxftzp {

// Half a turn and a whole turn, in the radians of the curves' angles and
// parameters (the drawing's degrees convert by their own factor, entity.h).
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullTurn = 2 * kPi;

// The angle less its whole turns, in 0 .. 2 pi: where an ellipse's or an
// arc's parameters start, and how far they reach, in one turn.
inline double withinTurn(double angle) {
    return angle - kFullTurn * std::floor(angle / kFullTurn);
}

struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
};

// A run of values that the caller stores.
template <typename T>
struct CurveSpan {
    const T* data = nullptr;
    size_t size = 0;
};

template <typename T>
CurveSpan<T> spanOf(const std::vector<T>& values) {
    return CurveSpan<T>{values.data(), values.size()};
}

// Points of a SPLINE too many to hold in memory: `count` of them from the
// start of the scratch file `file` (x, y, z, 8 bytes each as the machine
// stores a double), each passed with its z through `place` when it is set (a
// block's placement) as it is read; the curve is that of their x and y.
struct SpilledPoints {
    ScratchFile* file = nullptr;
    uint64_t count = 0;
    void (*place)(const void* context, CurvePoint& point, double z) = nullptr;
    const void* placeContext = nullptr;
};

// Values of a SPLINE too many to hold (knots, weights): `count` doubles from
// the start of the scratch file `file`.
struct SpilledValues {
    ScratchFile* file = nullptr;
    uint64_t count = 0;
};

// Fit points in a scratch file.  The interpolation works in `rows` and
// `solution`, which it empties first; it keeps no more than a few kilobytes
// of its own.
struct SpilledFitPoints {
    SpilledPoints points;
    ScratchFile* rows = nullptr;
    ScratchFile* solution = nullptr;
};

// Control points, their weights (none: all 1) and the knots in scratch
// files, read a few thousand at a time whenever a pass over them needs them.
struct SpilledControl {
    SpilledPoints points;
    SpilledValues weights, knots;
};

// A SPLINE as it is read.  With control points, the curve is the B-spline of
// `degree` over its knots and control points, rational by its weights,
// over the parameters knots[degree] .. knots[n] (n control points), whatever
// the knot vector (clamped or not) and whatever the flags: closed and
// periodic splines store their wrap-around in the control points themselves.
// Without control points it is the cubic through the fit points (see
// interpolateFitPoints); there the flags `closed` or `periodic` ask for a
// closed curve.
struct SplineInput {
    int degree = 3;             // 1 .. kMaxSplineDegree
    CurveSpan<double> knots;    // n + degree + 1, non-decreasing
    CurveSpan<double> weights;  // none (all 1) or one per control point, 1e-100 .. 1e100
    CurveSpan<CurvePoint> controlPoints;
    CurveSpan<CurvePoint> fitPoints;  // used only without control points
    // Set: the fit points are these instead of `fitPoints`, or the control
    // points, weights and knots these instead of the three spans (the curve
    // and every answer are the same as for the same values held in memory).
    const SpilledFitPoints* spilledFit = nullptr;
    const SpilledControl* spilledControl = nullptr;
    bool closed = false;
    bool periodic = false;
    bool hasStartTangent = false;  // a direction; its length does not matter
    CurvePoint startTangent;
    bool hasEndTangent = false;
    CurvePoint endTangent;
};

constexpr int kMaxSplineDegree = 15;

// An ELLIPSE: the point of parameter t is
//     centre + majorAxis cos t + minorAxis sin t,
// where minorAxis is majorAxis turned by +90 degrees (counter-clockwise) and
// scaled by `ratio`, or, with `reversed`, turned by -90 degrees.  The curve
// runs from startParameter with t increasing to endParameter, through 2 pi
// when the start is the greater, and is full when the two differ by a
// multiple of 2 pi (0 and 2 pi, pi and -pi), or by so nearly one that its
// ends lie within the tolerance of each other (0 and 6.28318: the shortfall
// times the major axis at most the tolerance); equal parameters are one point.
//
// `reversed` is the ELLIPSE whose extrusion is (0, 0, -1) given by its world
// centre and world major axis as read: its minor axis is extrusion x major,
// which points the other way.  It is equally the mirror image in x of the
// counter-clockwise ellipse of the mirrored centre and axis.
struct EllipseInput {
    CurvePoint centre;
    CurvePoint majorAxis;  // end of the major axis, relative to the centre
    double ratio = 1.0;    // minor / major, > 0 and <= 1
    double startParameter = 0.0;
    double endParameter = 6.283185307179586;
    bool reversed = false;
};

struct ChainOptions {
    double tolerance = 0.0;  // drawing units, > 0 and finite
    bool arcs = true;        // false: chords only (to compare record counts)
};

struct ChainVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;  // of the piece to the next vertex; 0 at the last
};

using ChainSink = std::function<void(const ChainVertex&)>;

enum class CurveShape : uint8_t {
    Chain,      // vertices were passed to the sink
    Point,      // one vertex was passed: the curve's start point
    Circle,     // centre and radius
    Arc,        // centre, radius, startAngle .. endAngle counter-clockwise
    Malformed,  // nothing was passed; `fault` says why
};

enum class CurveFault : uint8_t {
    None,
    Tolerance,            // not positive or not finite
    NotFinite,            // NaN or infinity in a coordinate, knot, weight or parameter
    TooLarge,             // a magnitude above 1e100
    Degree,               // below 1 or above kMaxSplineDegree
    NoPoints,             // neither control points nor fit points
    TooFewControlPoints,  // fewer than degree + 1
    KnotCount,            // not control points + degree + 1
    KnotOrder,            // a knot below its predecessor
    KnotMultiplicity,     // an inner knot more than degree times: the curve breaks
    EmptyDomain,          // knots[degree] == knots[n]
    WeightCount,          // neither none nor one per control point
    Weight,               // zero, negative or below 1e-100
    Ratio,                // axis ratio not in (0, 1]
};

struct CurveResult {
    CurveShape shape = CurveShape::Malformed;
    CurveFault fault = CurveFault::None;
    bool closed = false;     // a chain whose last vertex repeats its first
    size_t vertexCount = 0;  // passed to the sink
    size_t arcCount = 0;     // vertices with a non-zero bulge
    CurvePoint centre;       // Circle and Arc
    double radius = 0.0;
    double startAngle = 0.0;  // Arc, radians, endAngle - startAngle in (0, 2 pi)
    double endAngle = 0.0;
};

// Line plus arc records of a Chain (0 for the other shapes).
inline size_t chainRecords(const CurveResult& r) {
    if (r.shape != CurveShape::Chain || r.vertexCount == 0) return 0;
    return r.vertexCount - 1 + r.arcCount;
}

// The checks of the input alone (approximateSpline and approximateEllipse
// make them first, after the tolerance's).
CurveFault checkSpline(const SplineInput& spline);
CurveFault checkEllipse(const EllipseInput& ellipse);

// Approximates the curve; vertices are passed to `sink` as they are found.
CurveResult approximateSpline(const SplineInput& spline, const ChainOptions& options,
                              const ChainSink& sink);
CurveResult approximateEllipse(const EllipseInput& ellipse, const ChainOptions& options,
                               const ChainSink& sink);

// The box that holds the curve, each of its sides within `tolerance` of a
// point of the curve (> 0; not raised): far less work than a chain, for a
// reading that needs only where the curve reaches.  False for input that
// describes no curve (what approximateSpline and approximateEllipse answer
// Malformed for).
bool splineBox(const SplineInput& spline, double tolerance, CurvePoint& low, CurvePoint& high);
bool ellipseBox(const EllipseInput& ellipse, double tolerance, CurvePoint& low, CurvePoint& high);

// Whether approximateEllipse answers a Circle or an Arc at this tolerance
// (or a Point: one that lies within the tolerance of its start).
bool ellipseIsCircular(const EllipseInput& ellipse, double tolerance);

// The curve of a spline without control points, as a cubic B-spline with
// knots of multiplicity 3 (one Bezier piece between two fit points): the C2
// cubic through the fit points (repeated points dropped) with chord-length
// parameters.  At an end with a tangent, the curve leaves in its direction
// at unit speed (the speed that chord-length parameters approximate); at an
// end without, the curvature is zero (the natural spline).  Closed (the flag
// closed or periodic, and at least three distinct points): the periodic C2
// cubic through the points and back to the first, ignoring the tangents.
// Two points without tangents give the straight piece between them.  Returns
// the fault (None on success); a single distinct point gives one control
// point and no knots.
CurveFault interpolateFitPoints(const SplineInput& spline, std::vector<double>& knots,
                                std::vector<CurvePoint>& controlPoints);

// How many control points the spline has, held or spilled.
inline uint64_t controlPointCount(const SplineInput& spline) {
    return spline.spilledControl != nullptr ? spline.spilledControl->points.count
                                            : spline.controlPoints.size;
}

// The box of the points that give the curve as read: its control points, or
// without them its fit points (all 0 for none).  The curve lies in the box of
// its control points; through fit points it may pass beyond theirs.
void splinePointBox(const SplineInput& spline, CurvePoint& low, CurvePoint& high);

}  // namespace dxftzp
