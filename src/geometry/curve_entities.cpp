#include "geometry/curve_entities.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/arc_reach.h"
#include "geometry/loss_tally.h"
#include "model/mapping.h"

namespace dxftzp {

namespace {

// The tolerance of a provisional mapping, as a share of the curve's size.
constexpr double kProvisionalShare = 1e-5;
// An elliptic piece that turns by less than this is its chord: the piece
// stays within 1.25e-17 of its largest radius of the chord, far below what
// the numbers of its points resolve.
constexpr double kChordSweep = 1e-8;

bool transferred(const CurrentEntity& e) {
    return e.typeNumber != 0 && e.level != 0;
}

// ---- the tolerance ----------------------------------------------------------

struct Tolerance {
    double value;
    bool provisional;  // the reading is read again
    ChainOptions options(const Geometry& g) const { return ChainOptions{value, g.curveArcs}; }
    // How far a chain's reach is grown: by the tolerance in a provisional reading.
    double growth() const { return provisional ? value : 0; }
};

// A box of drawing coordinates.
struct Box {
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
};

// The tolerance of a provisional reading: a share of the curve's size.
template <class Size>
Tolerance provisionalTolerance(Size size) {
    double share = kProvisionalShare * size();
    return {std::isfinite(share) && share > 0 ? share : 1.0, true};
}

// Whether the curve reaches so far off the grid that any chain of it within
// the tolerance `t` (raised as the curve unit raises it) has a point that
// lands off the grid, so that the reading is read again: a side of the box
// of the curve (`reachBox`, with the provisional tolerance) lies that far
// beyond it.  Asked only when the box that holds the curve (`box`) does not
// map onto the grid.
template <class Size, class ReachBox>
bool leavesGrid(const Geometry& g, double t, const Box& box, Size size, ReachBox reachBox) {
    Mapping m = currentMapping(g);
    double scale = static_cast<double>(m.scale);
    double top = static_cast<double>(g.maxCoordinate) + 1;
    MappedPoint low = mapPoint(m, box.lowX, box.lowY, Minima::Exact);
    MappedPoint high = mapPoint(m, box.highX, box.highY, Minima::Exact);
    if (low.x > -1 && low.y > -1 && high.x < top && high.y < top) return false;
    double magnitude = std::max(std::max(std::fabs(box.lowX), std::fabs(box.highX)),
                                std::max(std::fabs(box.lowY), std::fabs(box.highY)));
    double reach = std::max(t, std::max(1e-9 * size(), 1e-12 * magnitude));
    // Beyond the grid by more than a unit, the chain's distance from the curve
    // and the rounding of the minima to single precision, twice over.
    double rounding = std::fabs(m.minX - static_cast<double>(static_cast<float>(m.minX))) +
                      std::fabs(m.minY - static_cast<double>(static_cast<float>(m.minY)));
    double margin = 1 + 2 * (reach + rounding) * scale;
    double provisional = provisionalTolerance(size).value;
    CurvePoint from{}, to{};
    if (!std::isfinite(margin) || !reachBox(provisional, from, to)) return false;
    // The curve has a point within `provisional` of each side; where it
    // reaches the magnitude limit, its points may take no part in the check.
    if (!withinLimit(from.x) || !withinLimit(from.y) || !withinLimit(to.x) || !withinLimit(to.y))
        return false;
    MappedPoint inner = mapPoint(m, from.x + provisional, from.y + provisional, Minima::Exact);
    MappedPoint outer = mapPoint(m, to.x - provisional, to.y - provisional, Minima::Exact);
    return inner.x < -margin || inner.y < -margin || outer.x > top + margin ||
           outer.y > top + margin;
}

// Half an output unit.  A reading that is read again is provisional: one
// whose mapping is only provisional (no usable header extents), and one
// that is not kept anyway and in which a point landed off the grid, or this
// curve lands so far off it that it will (leavesGrid, with the curve's
// `box` and `reachBox`, a call of the curve unit).  Its tolerance is a share
// of the size that `size` gives.
template <class Size, class ReachBox>
Tolerance toleranceFor(const Geometry& g, Size size, const Box& box, ReachBox reachBox) {
    double t = 0.5 / static_cast<double>(currentMapping(g).scale);
    bool provisional = !g.fixedMapping && !headerUsable(*g.extents);
    if (!provisional && std::isfinite(t) && t > 0) {
        bool again = !g.keptAnyway && (!g.check.allInside || leavesGrid(g, t, box, size, reachBox));
        if (!again) return {t, false};
    }
    return provisionalTolerance(size);
}

// A provisional reading is read again: of a curve, only where it reaches
// counts, the box that holds it (reachBox) grown by the tolerance, so that
// the points of a later reading lie inside the extents that it gives.
template <class ReachBox>
void noteReachOnly(Geometry& g, double t, ReachBox reachBox) {
    CurvePoint low{}, high{};
    if (!reachBox(t, low, high)) return;
    noteReach(g, low.x - t, low.y - t);
    noteReach(g, high.x + t, high.y + t);
}

double diagonalOf(const Box& b) {
    return std::hypot(b.highX - b.lowX, b.highY - b.lowY);
}

// The box of the points that give a spline (curves.h: splinePointBox).
Box pointBoxOf(const SplineInput& in) {
    CurvePoint low, high;
    splinePointBox(in, low, high);
    return Box{low.x, low.y, high.x, high.y};
}

// The box that holds an ellipse: its centre -+ its major axis.
Box boxOf(const EllipseInput& in) {
    double major = std::hypot(in.majorAxis.x, in.majorAxis.y);
    return Box{in.centre.x - major, in.centre.y - major, in.centre.x + major,
               in.centre.y + major};
}

// The tolerance for an ellipse, and the box of its reach.
auto ellipseReach(const EllipseInput& in) {
    return [&in](double t, CurvePoint& low, CurvePoint& high) {
        return ellipseBox(in, t, low, high);
    };
}

Tolerance toleranceForEllipse(const Geometry& g, const EllipseInput& in) {
    return toleranceFor(
        g, [&in] { return 2 * std::hypot(in.majorAxis.x, in.majorAxis.y); }, boxOf(in),
        ellipseReach(in));
}

// ---- the chain as polyline vertices -----------------------------------------

// The reach of a chain for the extents check: the box of its vertices and of
// the farthest points of its arcs (points beyond the magnitude limit left
// out, as the check leaves them out).
struct Reach {
    bool any = false;
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
    void add(double x, double y) {
        if (!withinLimit(x) || !withinLimit(y)) return;
        if (!any) {
            lowX = highX = x;
            lowY = highY = y;
            any = true;
            return;
        }
        lowX = std::min(lowX, x);
        highX = std::max(highX, x);
        lowY = std::min(lowY, y);
        highY = std::max(highY, y);
    }
};

// The points where the arc from a to b with bulge `bulge` reaches farthest
// along x and y, where they lie inside it.
void addArcReach(Reach& reach, const ChainVertex& a, const ChainVertex& b) {
    AxisPoints points = bulgeAxisPoints({a.x, a.y}, {b.x, b.y}, a.bulge);
    for (int i = 0; i < points.count; ++i) reach.add(points.at[i].x, points.at[i].y);
}

// Takes the chain's vertices one by one and adds them to the polyline being
// drawn, one behind, so that the last is known when it comes.  A piece of a
// polyline leaves out its ends when told to: the first one's bulge goes to
// the segment from the polyline's previous vertex instead.
struct ChainWriter {
    Geometry& g;
    uint8_t level, lineType;
    bool withStart = true, withEnd = true;
    size_t count = 0;
    ChainVertex held{};
    Reach reach{};

    ModelMark start;

    ChainWriter(Geometry& geometry, uint8_t lv, uint8_t type)
        : g(geometry), level(lv), lineType(type), start(markModel(*geometry.model)) {}

    // A curve of its own is an entity: when a segment of its chain could not
    // lie on the grid, none of it is kept (it was counted once).
    void keepWhole() {
        if (g.polyline.offGridCounted) rollBackModel(*g.model, start);
    }

    void add(const ChainVertex& v, bool last) {
        bool first = count == 1;
        reach.add(v.x, v.y);
        if (first && !withStart) {
            g.polyline.previousHasBulge = v.bulge != 0;
            g.polyline.previousNegatedBulge = -v.bulge;
            return;
        }
        if (last && !withEnd) return;
        PolylineVertex p;
        p.x = v.x;
        p.y = v.y;
        p.bulge = v.bulge;
        p.hasBulge = v.bulge != 0;
        p.level = level;
        p.typeNumber = lineType;
        addPolylineVertex(g, p);
    }
    void take(const ChainVertex& v) {
        if (count > 0) {
            addArcReach(reach, held, v);
            add(held, false);
        }
        held = v;
        ++count;
    }
    // The sink of the curve unit that takes each vertex.
    ChainSink sink() {
        return [this](const ChainVertex& v) { take(v); };
    }
    // After the last vertex: the held one, and the chain's reach, grown by
    // `growth` (the tolerance of a provisional reading, 0 otherwise).
    void finish(double growth) {
        if (count > 0) add(held, true);
        if (!reach.any) return;
        noteReach(g, reach.lowX - growth, reach.lowY - growth);
        noteReach(g, reach.highX + growth, reach.highY + growth);
    }
};

// A curve of its own: the polyline around it is put aside while its chain is drawn.
struct OwnPolyline {
    Geometry& g;
    PolylineState outside;
    OwnPolyline(Geometry& geometry, EntityKind kind) : g(geometry), outside(geometry.polyline) {
        g.polyline = PolylineState{};
        startPolyline(g, kind);
    }
    ~OwnPolyline() { g.polyline = outside; }
    OwnPolyline(const OwnPolyline&) = delete;
    OwnPolyline& operator=(const OwnPolyline&) = delete;
};

// A curve of its own drawn as a chain: the polyline around it put aside, the
// vertices that `draw` gives to the writer, the chain's reach grown by
// `growth`, and none of it kept when a segment could not lie on the grid.
template <class Draw>
void drawOwnChain(Geometry& g, const CurrentEntity& e, double growth, Draw draw) {
    OwnPolyline own(g, e.kind);
    ChainWriter w(g, e.level, e.typeNumber);
    draw(w);
    w.finish(growth);
    w.keepWhole();
}

void countMalformed(Geometry& g, const CurrentEntity& e) {
    countLoss(g.losses, LossReason::MalformedCurve, keywordOf(e.kind));
}

// Whether a curve of its own goes on to be converted: one with a `fault` of
// its input is counted as malformed, one that is not transferred is noted.
bool convertible(Geometry& g, const CurrentEntity& e, CurveFault fault) {
    if (fault != CurveFault::None) {
        countMalformed(g, e);
        return false;
    }
    if (!transferred(e)) {
        noteNotTransferred(g.losses, e);
        return false;
    }
    return true;
}

// The point of parameter t of the elliptic arc.
CurvePoint pointOf(const EllipticArc& a, double t) {
    return {a.cx + a.ux * std::cos(t) + a.vx * std::sin(t),
            a.cy + a.uy * std::cos(t) + a.vy * std::sin(t)};
}

// ---- ellipses seen edge-on ---------------------------------------------------

// An ellipse whose minor semi-axis is within the tolerance (a circle whose
// plane is seen edge-on, or nearly) lies within the tolerance of its major
// axis: what is seen of it is that line, travelled along as cos runs over
// its parameter.  `start` is its first parameter within one turn, `span`
// how far it runs (2 pi when full), as the curve unit takes them.
struct EdgeOn {
    bool thin = false;
    double start = 0, span = 0;
};

EdgeOn edgeOnOf(const EllipseInput& in, double tolerance) {
    EdgeOn edge;
    double major = std::hypot(in.majorAxis.x, in.majorAxis.y);
    double difference = in.endParameter - in.startParameter;
    // A longer one is a curve; a shorter one, or one of equal parameters, a point.
    if (!(major > tolerance && major * in.ratio <= tolerance) || !std::isfinite(difference) ||
        difference == 0)
        return edge;
    double span = withinTurn(difference);
    edge.thin = true;
    edge.start = withinTurn(in.startParameter);
    edge.span = span > 1e-9 && span < kFullTurn - 1e-9 ? span : kFullTurn;
    return edge;
}

// The point of the major axis where cos of the parameter is `c`.
CurvePoint onMajorAxis(const EllipseInput& in, double c) {
    return {in.centre.x + in.majorAxis.x * c, in.centre.y + in.majorAxis.y * c};
}

// A thin ellipse as a curve of its own: the segment of its extent along the
// major axis (the least and the greatest cos over its parameters), or the
// one point it is when that is within the tolerance.
void writeEdgeOn(Geometry& g, const CurrentEntity& e, const EllipseInput& in, const EdgeOn& edge,
                 const Tolerance& t) {
    double end = edge.start + edge.span;
    double low = std::min(std::cos(edge.start), std::cos(end));
    double high = std::max(std::cos(edge.start), std::cos(end));
    if (edge.start == 0 || end >= kFullTurn) high = 1;                  // through a whole turn
    if ((edge.start <= kPi && end >= kPi) || end >= 3 * kPi) low = -1;  // through a half turn
    CurvePoint a = onMajorAxis(in, low), b = onMajorAxis(in, high);
    double length = (high - low) * std::hypot(in.majorAxis.x, in.majorAxis.y);
    drawOwnChain(g, e, t.growth(), [&](ChainWriter& w) {
        w.take(ChainVertex{a.x, a.y, 0});
        if (length > t.value) w.take(ChainVertex{b.x, b.y, 0});
    });
}

// A thin ellipse as a piece of a polyline: along its major axis, turning
// where cos of its parameter does (at the multiples of pi between its ends).
void addEdgeOnPiece(ChainWriter& w, const EllipseInput& in, const EdgeOn& edge,
                    const EllipticArc& arc) {
    CurvePoint a = pointOf(arc, arc.t0), b = pointOf(arc, arc.t1);
    w.take(ChainVertex{a.x, a.y, 0});
    double end = edge.start + edge.span;
    for (double k = std::floor(edge.start / kPi) + 1; k * kPi < end; ++k) {
        CurvePoint turn = onMajorAxis(in, std::fmod(k, 2.0) == 0 ? 1.0 : -1.0);
        w.take(ChainVertex{turn.x, turn.y, 0});
    }
    w.take(ChainVertex{b.x, b.y, 0});
}

// ---- SPLINE ------------------------------------------------------------------

constexpr std::size_t kSpilledPointSize = 3 * sizeof(double);

// A file of the spill, made when first needed; false when it could not be.
bool openSpillFile(SplineSpill& s, ScratchFile& f) {
    if (f.file == nullptr && s.create != nullptr) f.file = s.create(s.context);
    if (f.file == nullptr) f.failed = true;
    return f.file != nullptr;
}

// Appends `count` records to a run, record i of `Size` bytes made by put(i, bytes).
template <std::size_t Size, class Put>
void appendRecords(SplineSpill& s, SpillRun& run, std::size_t count, Put put) {
    run.count += count;
    if (count == 0 || !openSpillFile(s, run.file)) return;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char bytes[Size];
        put(i, bytes);
        appendScratch(run.file, bytes, Size);
    }
}

// Each point with its z (x, y, z: 8 bytes each).
void appendPoints(SplineSpill& s, SpillRun& run, const CurvePoint* points, const double* zs,
                  std::size_t count) {
    appendRecords<kSpilledPointSize>(s, run, count, [&](std::size_t i, unsigned char* bytes) {
        std::memcpy(bytes, &points[i].x, sizeof(double));
        std::memcpy(bytes + sizeof(double), &points[i].y, sizeof(double));
        std::memcpy(bytes + 2 * sizeof(double), &zs[i], sizeof(double));
    });
}

void appendValues(SplineSpill& s, SpillRun& run, const double* values, std::size_t count) {
    appendRecords<sizeof(double)>(s, run, count, [values](std::size_t i, unsigned char* bytes) {
        std::memcpy(bytes, &values[i], sizeof(double));
    });
}

// Where the spline's points go through a block's placement as they are read.
void placeSpilled(const void* placement, CurvePoint& q, double z) {
    placePoint(*static_cast<const Placement*>(placement), q.x, q.y, z);
}

SpilledPoints spilledPointsOf(SpillRun& run, const Placement* p) {
    SpilledPoints points;
    points.file = &run.file;
    points.count = run.count;
    if (p != nullptr) {
        points.place = placeSpilled;
        points.placeContext = p;
    }
    return points;
}

// The runs of a spline in scratch files, as the curve unit takes them.
struct SpilledSpline {
    SpilledFitPoints fit;
    SpilledControl control;
};

// A spline some of whose runs were spilled: the held values of the runs
// that its curve uses (its control points, weights and knots when it has
// control points, else its fit points) follow them into the files (once),
// and `in` takes them from there (`out` describes them), placed by `p` when
// given.  False when the scratch files failed (the run reports them): the
// spline is left out.
bool takeSpilled(Geometry& g, const SplineGroups& s, const Placement* p, SplineInput& in,
                 SpilledSpline& out) {
    SplineSpill* spill = g.splineSpill;
    if (spill == nullptr) return true;
    if (spill->control.count > 0 || !s.controlPoints.empty()) {
        if (spill->control.count == 0 && spill->weights.count == 0 && spill->knots.count == 0)
            return true;
        if (!spill->complete) {
            appendPoints(*spill, spill->control, s.controlPoints.data(), s.controlZ.data(),
                         s.controlPoints.size());
            appendValues(*spill, spill->weights, s.weights.data(), s.weights.size());
            appendValues(*spill, spill->knots, s.knots.data(), s.knots.size());
            spill->complete = true;
        }
        ScratchFile* files[] = {&spill->control.file, &spill->weights.file, &spill->knots.file};
        for (ScratchFile* f : files)
            if (!openSpillFile(*spill, *f)) return false;
        out.control.points = spilledPointsOf(spill->control, p);
        out.control.weights = SpilledValues{&spill->weights.file, spill->weights.count};
        out.control.knots = SpilledValues{&spill->knots.file, spill->knots.count};
        in.spilledControl = &out.control;
        return true;
    }
    if (spill->fit.count == 0) return true;
    if (!spill->complete) {
        appendPoints(*spill, spill->fit, s.fitPoints.data(), s.fitZ.data(), s.fitPoints.size());
        spill->complete = true;
    }
    ScratchFile* files[] = {&spill->fit.file, &spill->rows, &spill->solution};
    for (ScratchFile* f : files)
        if (!openSpillFile(*spill, *f)) return false;
    out.fit.points = spilledPointsOf(spill->fit, p);
    out.fit.rows = &spill->rows;
    out.fit.solution = &spill->solution;
    in.spilledFit = &out.fit;
    return true;
}

SplineInput splineInputOf(const SplineGroups& s, uint32_t flags) {
    SplineInput in;
    in.degree = s.degree > kMaxSplineDegree ? kMaxSplineDegree + 1 : static_cast<int>(s.degree);
    in.knots = spanOf(s.knots);
    in.weights = spanOf(s.weights);
    in.controlPoints = spanOf(s.controlPoints);
    in.fitPoints = spanOf(s.fitPoints);
    in.closed = (flags & 1u) != 0;
    in.periodic = (flags & 2u) != 0;
    in.hasStartTangent = s.hasStartTangent;
    in.startTangent = s.startTangent;
    in.hasEndTangent = s.hasEndTangent;
    in.endTangent = s.endTangent;
    return in;
}

void finishSplineInput(Geometry& g, const CurrentEntity& e, const SplineInput& in) {
    if (!convertible(g, e, checkSpline(in))) return;
    // The curve lies in the hull of its control points; through fit points
    // it may pass their box (the box then only tells when to look closer).
    Box box = pointBoxOf(in);
    auto reachBox = [&in](double tolerance, CurvePoint& low, CurvePoint& high) {
        return splineBox(in, tolerance, low, high);
    };
    Tolerance t = toleranceFor(g, [&box] { return diagonalOf(box); }, box, reachBox);
    // A provisional reading notes only where the spline reaches: it draws no
    // chain, so the chain of the kept reading is grown by nothing.
    if (t.provisional) {
        noteReachOnly(g, t.value, reachBox);
        return;
    }
    drawOwnChain(g, e, 0, [&](ChainWriter& w) { approximateSpline(in, t.options(g), w.sink()); });
}

// ---- ELLIPSE -----------------------------------------------------------------

// The ellipse as a curve of its own: a chain, a point, or the records of a
// circle or an arc.
void finishEllipseInput(Geometry& g, const CurrentEntity& e, const EllipseInput& in) {
    if (!convertible(g, e, checkEllipse(in))) return;
    Tolerance t = toleranceForEllipse(g, in);
    // Circular, it is written as a CIRCLE or an ARC is, in every reading.
    if (t.provisional && !ellipseIsCircular(in, t.value)) {
        noteReachOnly(g, t.value, ellipseReach(in));
        return;
    }
    CurveResult r;
    drawOwnChain(g, e, t.growth(),
                 [&](ChainWriter& w) { r = approximateEllipse(in, t.options(g), w.sink()); });
    if (r.shape != CurveShape::Circle && r.shape != CurveShape::Arc) return;
    CurrentEntity c = e;
    c.x1 = r.centre.x;
    c.y1 = r.centre.y;
    c.radius = r.radius;
    c.startAngle = r.startAngle;
    c.endAngle = r.endAngle;
    if (r.shape == CurveShape::Circle) {
        writeCircle(g, c);
    } else {
        writeArc(g, c);
    }
}

// The ELLIPSE as read: its centre and the end of its major axis relative to it.
EllipseInput ellipseInputOf(const CurrentEntity& e, bool reversed) {
    EllipseInput in;
    in.centre = {e.x1, e.y1};
    in.majorAxis = {e.x2, e.y2};
    in.ratio = e.ellipse.ratio;
    in.startParameter = e.ellipse.startParameter;
    in.endParameter = e.ellipse.endParameter;
    in.reversed = reversed;
    return in;
}

// An ellipse seen through a placement or a plane: thin, as the segments it
// is seen as, else as a curve of its own.
void finishSeenEllipse(Geometry& g, const CurrentEntity& e, const EllipseInput& in) {
    if (checkEllipse(in) == CurveFault::None && transferred(e)) {
        Tolerance t = toleranceForEllipse(g, in);
        EdgeOn edge = edgeOnOf(in, t.value);
        if (edge.thin) {
            writeEdgeOn(g, e, in, edge, t);
            return;
        }
    }
    finishEllipseInput(g, e, in);
}

// Up, or seen from below (reversed); false for a tilted plane.
bool ellipsePlane(const CurrentEntity& e, bool& reversed) {
    switch (planeOf(e)) {
        case Plane::Up:
            reversed = false;
            return true;
        case Plane::Mirrored:
            reversed = true;
            return true;
        case Plane::Tilted:
            break;
    }
    return false;
}

// An ELLIPSE in space: its centre (x1, y1, z1), its major axis (x2, y2, z2)
// and its minor axis, ratio times normal x major axis, as conjugate
// semi-diameters.  The normal of the drawing's plane and of its mirror is
// exactly (0, 0, 1) or (0, 0, -1), as for the entities of those planes;
// false when a tilted normal gives no axes.
struct SpaceEllipse {
    Vector3 centre, u, v;
};

bool spaceEllipseOf(const CurrentEntity& e, SpaceEllipse& s) {
    Vector3 n{0, 0, 1};
    Plane plane = planeOf(e);
    if (plane == Plane::Mirrored) n.z = -1;
    PlaneAxes axes;
    if (plane == Plane::Tilted) {
        if (!planeAxesOf(e.normalX, e.normalY, e.normalZ, axes)) return false;
        n = axes.normal;
    }
    double k = e.ellipse.ratio;
    s.centre = {e.x1, e.y1, e.z1};
    s.u = {e.x2, e.y2, e.z2};
    s.v = {k * (n.y * e.z2 - n.z * e.y2), k * (n.z * e.x2 - n.x * e.z2),
           k * (n.x * e.y2 - n.y * e.x2)};
    return true;
}

// Its top view through `p` when one is given (else as it is): the centre
// and the conjugate semi-diameters that it is seen as.
EllipticArc seenEllipse(const SpaceEllipse& s, const Placement* p) {
    EllipticArc a{s.centre.x, s.centre.y, s.u.x, s.u.y, s.v.x, s.v.y, 0, 0};
    if (p != nullptr) {
        placePoint(*p, a.cx, a.cy, s.centre.z);
        placeDirection(*p, a.ux, a.uy, s.u.z);
        placeDirection(*p, a.vx, a.vy, s.v.z);
    }
    return a;
}

// The axes of the ellipse (cx, cy) + u cos t + v sin t: with s the shift of
// the parameter that makes u cos (s + shift) + v sin (s + shift) run along
// its axes, the major axis at s = 0.  The shift
//     1/2 atan2(2 u.v, |u|^2 - |v|^2)
// makes the two semi-diameters u cos shift + v sin shift and
// v cos shift - u sin shift perpendicular (their dot product is
// u.v cos 2 shift - (|u|^2 - |v|^2) / 2 sin 2 shift), and the first the
// longer (its square is (|u|^2 + |v|^2) / 2 plus the root of the rest).  The
// point of parameter t is that of t - shift on the axes.  The ellipse runs
// clockwise when v turns clockwise from u: their cross product, which the
// shift keeps, is negative.
struct Axes {
    EllipseInput ellipse;  // centre, major axis, ratio, reversed; no parameters
    double shift;
};

Axes axesOf(double cx, double cy, double ux, double uy, double vx, double vy) {
    double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy, uv = ux * vx + uy * vy;
    Axes a;
    a.shift = uv == 0 && uu >= vv ? 0.0 : 0.5 * std::atan2(2 * uv, uu - vv);
    double c = a.shift == 0 ? 1.0 : std::cos(a.shift), s = a.shift == 0 ? 0.0 : std::sin(a.shift);
    double majorX = ux * c + vx * s, majorY = uy * c + vy * s;
    double minorX = vx * c - ux * s, minorY = vy * c - uy * s;
    double major = std::hypot(majorX, majorY), minor = std::hypot(minorX, minorY);
    EllipseInput& e = a.ellipse;
    e.centre = {cx, cy};
    e.majorAxis = {majorX, majorY};
    // A flattened image (an INSERT scaled by 0) is the thinnest ellipse, not none.
    e.ratio = major > 0 ? std::max(DBL_MIN, std::min(1.0, minor / major)) : 1.0;
    e.reversed = ux * vy - uy * vx < 0;
    return a;
}

}  // namespace

EllipseInput ellipseOfConjugates(const EllipticArc& arc) {
    EllipticArc a = arc;
    if (a.t1 < a.t0) {
        // Downwards in t is upwards in -t, with v the other way.
        a.vx = -a.vx;
        a.vy = -a.vy;
        a.t0 = -a.t0;
        a.t1 = -a.t1;
    }
    Axes axes = axesOf(a.cx, a.cy, a.ux, a.uy, a.vx, a.vy);
    axes.ellipse.startParameter = a.t0 - axes.shift;
    axes.ellipse.endParameter = a.t1 - axes.shift;
    return axes.ellipse;
}

void resetSplineSpill(SplineSpill& spill) {
    spill.complete = false;
    SpillRun* runs[] = {&spill.fit, &spill.control, &spill.weights, &spill.knots};
    for (SpillRun* run : runs) {
        if (run->count == 0) continue;
        run->count = 0;
        if (run->file.file != nullptr) clearScratch(run->file);
    }
}

void spillPoints(SplineSpill& spill, SpillRun& run, std::vector<CurvePoint>& held,
                 std::vector<double>& zs) {
    if (held.size() < 2 || zs.size() != held.size()) return;
    appendPoints(spill, run, held.data(), zs.data(), held.size() - 1);
    held.erase(held.begin(), held.end() - 1);
    zs.erase(zs.begin(), zs.end() - 1);
}

void spillValues(SplineSpill& spill, SpillRun& run, std::vector<double>& held) {
    if (held.size() < 2) return;
    appendValues(spill, run, held.data(), held.size() - 1);
    held.erase(held.begin(), held.end() - 1);
}

bool splineSpillFailed(const SplineSpill& spill) {
    const ScratchFile* files[] = {&spill.fit.file,   &spill.control.file, &spill.weights.file,
                                  &spill.knots.file, &spill.rows,         &spill.solution};
    for (const ScratchFile* f : files)
        if (f->failed) return true;
    return false;
}

void finishSpline(Geometry& g, const CurrentEntity& e) {
    static const SplineGroups kNone{};
    const SplineGroups& s = e.spline != nullptr ? *e.spline : kNone;
    SplineInput in = splineInputOf(s, e.ownFlags);
    SpilledSpline spilled;
    if (takeSpilled(g, s, nullptr, in, spilled)) finishSplineInput(g, e, in);
}

namespace {

// The ellipse of conjugate semi-diameters `arc` (its parameters not used),
// run from `start` to `end` as an ELLIPSE runs (through 2 pi when the start
// is the greater).
EllipseInput conjugateEllipse(const EllipticArc& arc, double start, double end) {
    EllipticArc a = arc;
    a.t0 = a.t1 = 0;
    EllipseInput in = ellipseOfConjugates(a);
    double shift = -in.startParameter;
    in.startParameter = start - shift;
    in.endParameter = end - shift;
    return in;
}

// An ELLIPSE of a tilted plane seen from above, through the placement `p`
// when one is given (in a block, whose tilted entities without axes are
// passed over as its other entities are); under a placement with depth, one
// of any plane.
void finishTiltedEllipse(Geometry& g, const Placement* p, const CurrentEntity& e) {
    SpaceEllipse space;
    if (!spaceEllipseOf(e, space)) {
        if (p == nullptr) notePassedOver(g.losses, LossReason::NoPlane, e.kind);
        return;
    }
    EllipseInput read = ellipseInputOf(e, false);
    if (checkEllipse(read) != CurveFault::None) {
        finishEllipseInput(g, e, read);  // refused as it was read
        return;
    }
    EllipticArc arc = seenEllipse(space, p);
    finishSeenEllipse(g, e, conjugateEllipse(arc, read.startParameter, read.endParameter));
}

}  // namespace

void finishEllipse(Geometry& g, const CurrentEntity& e) {
    bool reversed = false;
    if (!ellipsePlane(e, reversed)) {
        finishTiltedEllipse(g, nullptr, e);
        return;
    }
    finishEllipseInput(g, e, ellipseInputOf(e, reversed));
}

void finishPlacedSpline(Geometry& g, const Placement& p, const CurrentEntity& e) {
    static const SplineGroups kNone{};
    const SplineGroups& s = e.spline != nullptr ? *e.spline : kNone;
    std::vector<CurvePoint>& control = g.placedControlPoints;
    std::vector<CurvePoint>& fit = g.placedFitPoints;
    control.assign(s.controlPoints.begin(), s.controlPoints.end());
    fit.assign(s.fitPoints.begin(), s.fitPoints.end());
    // Each point with its z (a run of z values keeps pace with its points).
    for (std::size_t i = 0; i < control.size(); ++i)
        placePoint(p, control[i].x, control[i].y, s.controlZ[i]);
    for (std::size_t i = 0; i < fit.size(); ++i) placePoint(p, fit[i].x, fit[i].y, s.fitZ[i]);
    SplineInput in = splineInputOf(s, e.ownFlags);
    in.controlPoints = spanOf(control);
    in.fitPoints = spanOf(fit);
    placeDirection(p, in.startTangent.x, in.startTangent.y, s.startTangentZ);
    placeDirection(p, in.endTangent.x, in.endTangent.y, s.endTangentZ);
    SpilledSpline spilled;
    if (takeSpilled(g, s, &p, in, spilled)) finishSplineInput(g, e, in);
}

void finishPlacedEllipse(Geometry& g, const Placement& p, const CurrentEntity& e) {
    bool reversed = false;
    if (!ellipsePlane(e, reversed) || hasDepth(p)) {
        finishTiltedEllipse(g, &p, e);
        return;
    }
    EllipseInput in = ellipseInputOf(e, reversed);
    if (checkEllipse(in) != CurveFault::None) {
        finishEllipseInput(g, e, in);  // refused as it was read
        return;
    }
    placePoint(p, in.centre.x, in.centre.y);
    if (p.uniform) {
        // A turn and a scale, mirrored or not: the axes stay axes.
        placeDirection(p, in.majorAxis.x, in.majorAxis.y);
        in.reversed = reversed != (p.m00 * p.m11 - p.m01 * p.m10 < 0);
        finishEllipseInput(g, e, in);
        return;
    }
    // The placed semi-diameters of the axes are conjugate semi-diameters of the image.
    double turn = reversed ? -in.ratio : in.ratio;
    double ux = in.majorAxis.x, uy = in.majorAxis.y, vx = -uy * turn, vy = ux * turn;
    placeDirection(p, ux, uy);
    placeDirection(p, vx, vy);
    Axes axes = axesOf(in.centre.x, in.centre.y, ux, uy, vx, vy);
    axes.ellipse.startParameter = in.startParameter - axes.shift;
    axes.ellipse.endParameter = in.endParameter - axes.shift;
    finishSeenEllipse(g, e, axes.ellipse);
}

void finishEllipticArc(Geometry& g, const CurrentEntity& e, const EllipticArc& arc, bool full) {
    if (full || !(std::fabs(arc.t1 - arc.t0) < kChordSweep)) {
        finishSeenEllipse(g, e, ellipseOfConjugates(arc));
        return;
    }
    // An arc that hardly turns is its chord, as the ARC of that sweep is.
    if (!transferred(e)) {
        noteNotTransferred(g.losses, e);
        return;
    }
    CurvePoint a = pointOf(arc, arc.t0), b = pointOf(arc, arc.t1);
    drawOwnChain(g, e, 0, [&](ChainWriter& w) {
        w.take(ChainVertex{a.x, a.y, 0});
        w.take(ChainVertex{b.x, b.y, 0});
    });
}

void addEllipticPiece(Geometry& g, const EllipticArc& arc, uint8_t level, uint8_t lineType,
                      bool withStart, bool withEnd) {
    // A piece that hardly turns is the straight segment to the polyline's next vertex.
    if (!(std::fabs(arc.t1 - arc.t0) >= kChordSweep)) return;
    EllipseInput in = ellipseOfConjugates(arc);
    if (checkEllipse(in) != CurveFault::None) return;
    Tolerance t = toleranceForEllipse(g, in);
    // A provisional reading notes only where the piece reaches: the chain of
    // the kept reading is grown by nothing.
    if (t.provisional) {
        noteReachOnly(g, t.value, ellipseReach(in));
        return;
    }
    ChainWriter w(g, level, lineType);
    w.withStart = withStart;
    w.withEnd = withEnd;
    EdgeOn edge = edgeOnOf(in, t.value);
    if (edge.thin) {
        addEdgeOnPiece(w, in, edge, arc);
        w.finish(0);
        return;
    }
    auto take = [&w](const ChainVertex& v) { w.take(v); };
    CurveResult r = approximateEllipse(in, t.options(g), take);
    // Within the tolerance of a circle: its arc, or two half turns, in the
    // piece's direction (the arc of a clockwise piece runs from its end).
    double turn = in.reversed ? -1 : 1;
    auto at = [&r](double angle) {
        return CurvePoint{r.centre.x + r.radius * std::cos(angle),
                          r.centre.y + r.radius * std::sin(angle)};
    };
    if (r.shape == CurveShape::Arc) {
        CurvePoint a = at(in.reversed ? r.endAngle : r.startAngle);
        CurvePoint b = at(in.reversed ? r.startAngle : r.endAngle);
        take(ChainVertex{a.x, a.y, turn * std::tan((r.endAngle - r.startAngle) / 4)});
        take(ChainVertex{b.x, b.y, 0});
    } else if (r.shape == CurveShape::Circle) {
        CurvePoint a = pointOf(arc, arc.t0);
        double start = std::atan2(a.y - r.centre.y, a.x - r.centre.x);
        CurvePoint b = at(start), c = at(start + kPi);
        take(ChainVertex{b.x, b.y, turn});
        take(ChainVertex{c.x, c.y, turn});
        take(ChainVertex{b.x, b.y, 0});
    }
    w.finish(0);
}

}  // namespace dxftzp
