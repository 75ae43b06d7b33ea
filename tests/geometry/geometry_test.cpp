// The geometry: mapping, point identity, and the records of every kind.
#include "geometry/geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/model_fixture.h"
#include "sections/entity_reader.h"

namespace {

using namespace dxftzp;
using model_fixture::entity;
using model_fixture::ModelFixture;

// A model with real scratch files and the mapping of extents 0,0 .. 100,100.
struct Fixture : ModelFixture {
    // The geometry gets only a raw pointer to this object, so the fixture has to own it for as
    // long as entities are finished.
    std::unique_ptr<LightweightVertices> lightweight = std::make_unique<LightweightVertices>();
    // Places are mapped as (x + 1) times 642.157 and cut to whole grid units: 10 gives 11 *
    // 642.157 = 7063.7, kept as 7063. The factor as a float lies just below 65500 / 102, so 50
    // gives 32749 and not 32750.
    Fixture() : ModelFixture(Mapping{-1, -1, static_cast<float>(65500.0 / 102)}) {
        // Vertices that no longer fit in the held ones go to this scratch file. The C library
        // deletes it once it is closed or the program ends normally.
        lightweight->spill.file = std::tmpfile();
        geometry.lightweight = lightweight.get();
        // A value other than 0 turns POINT entities on; PointTypesAndTransferRules sets it to 0 to
        // see them passed over.
        geometry.pointTypeForPoints = 5;
    }
    // The pairs come in index order, so comparing the whole vector also checks the numbers by
    // which line records refer to the points.
    std::vector<std::pair<uint32_t, uint32_t>> points() const {
        std::vector<std::pair<uint32_t, uint32_t>> p;
        for (uint32_t i = 0; i < model->pointCount; ++i)
            p.push_back({model->points[i].x, model->points[i].y});
        return p;
    }
};

using Points = std::vector<std::pair<uint32_t, uint32_t>>;

// An arc about (50, 50) with radius 10, running counter-clockwise from start to end. The entity
// holds its angles in radians, so the degrees are converted here.
CurrentEntity arc(double startDegrees, double endDegrees) {
    CurrentEntity e = entity(EntityKind::Arc, 50, 50);
    e.radius = 10;
    e.startAngle = startDegrees * kDegreesToRadians;
    e.endAngle = endDegrees * kDegreesToRadians;
    return e;
}

// The order of the four entities decides all the numbers below, since points and lines are
// numbered as they first appear. Inserting an entity anywhere but at the end shifts the indices
// that follow.
TEST(Geometry, WorkedExample) {
    Fixture f;
    CurrentEntity line = entity(EntityKind::Line, 10, 20);
    line.x2 = 30;
    line.y2 = 40;
    f.finish(line);
    CurrentEntity circle = entity(EntityKind::Circle, 50, 50);
    circle.radius = 10;
    f.finish(circle);
    f.finish(arc(0, 90));
    // This half circle ends at (50, 60), which is already point 3 from the arc before it. Only its
    // start at (50, 40) is new, so four entities leave six points and not seven.
    f.finish(arc(270, 90));
    EXPECT_EQ(f.points(), (Points{{7063, 13485},
                                  {19906, 26328},
                                  {32749, 32749},
                                  {32749, 39171},
                                  {39171, 32749},
                                  {32749, 26328}}));
    std::vector<LineRecord> lines = f.lineRecords();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].fromPoint, 0u);
    EXPECT_EQ(lines[0].toPoint, 1u);
    EXPECT_EQ(lines[1].fromPoint, 2u);  // the circle runs from its centre to itself
    EXPECT_EQ(lines[1].toPoint, 2u);
    EXPECT_EQ(lines[2].fromPoint, 3u);  // the arc from its end angle to its start angle
    EXPECT_EQ(lines[2].toPoint, 4u);
    std::vector<ArcRecord> arcs = f.arcRecords();
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_EQ(arcs[0].lineIndex, 1u);
    // The radius of 10 drawing units is 6421.57 grid units, cut to 6421.
    EXPECT_EQ(arcs[0].value, 6421);
    EXPECT_EQ(arcs[1].lineIndex, 2u);
    // For an arc the value is the height over its chord and not the radius. A quarter circle rises
    // 10 * (1 - cos 45°) = 2.929 units, about 1880.8 on the grid, kept as 1880.
    EXPECT_EQ(arcs[1].value, 1880);
    EXPECT_EQ(arcs[2].lineIndex, 3u);
    // A half circle is as high as its radius, so this lies one grid unit from the value of the
    // full circle.
    EXPECT_EQ(arcs[2].value, 6422);
}

// There is no SEQEND here: the segment and its arc record exist as soon as its second vertex is
// finished. Closing is the part that waits for the end, as the Polylines cases show.
TEST(Geometry, BulgedPolylineSegment) {
    Fixture f;
    f.finish(entity(EntityKind::Polyline, 0, 0));
    CurrentEntity v = entity(EntityKind::Vertex, 0, 50);  // the half circle below stays on the grid
    // A bulge of 1 is a half circle, counter-clockwise from this vertex to the next. Travelling
    // towards greater x it swings below the chord.
    v.bulge = 1;
    v.hasBulge = true;
    f.finish(v);
    v = entity(EntityKind::Vertex, 10, 50);
    f.finish(v);
    EXPECT_EQ(f.points(), (Points{{642, 32749}, {7063, 32749}}));
    std::vector<ArcRecord> arcs = f.arcRecords();
    ASSERT_EQ(arcs.size(), 1u);
    // The height is the chord times half the bulge: (7063 - 642) * 1 / 2 = 3210.5, cut towards
    // zero. A positive bulge gives a negative value when the line keeps the direction of the
    // polyline.
    EXPECT_EQ(arcs[0].value, -3210);
}

// One polyline with all its vertices at y = 50. The segments are pairs of point indices, and
// arcValues has one entry per arc record, so a segment without a bulge adds nothing to it while an
// explicit bulge of 0 adds a 0.
struct PolylineCase {
    const char* purpose;
    uint32_t polylineFlags;
    std::vector<std::pair<double, double>> vertices;  // x, bulge (NAN: none)
    uint32_t vertexFlags;
    std::vector<std::pair<uint32_t, uint32_t>> segments;
    std::vector<int32_t> arcValues;
};

TEST(Geometry, Polylines) {
    const double none = NAN;
    // In the two cases of a bulged closing segment, from point 1 back to point 0, the value is
    // 3210 for different reasons. With a bulge of -1 the line stays 1 to 0 and the sign is turned
    // once. With a bulge of 1 the line is written as 0 to 1, and swapping the ends turns the sign
    // a second time.
    const PolylineCase cases[] = {
        {"open", 0, {{0, none}, {10, none}, {20, none}}, 0, {{0, 1}, {1, 2}}, {}},
        {"closed", 1, {{0, none}, {10, none}, {20, none}}, 0, {{0, 1}, {1, 2}, {2, 0}}, {}},
        {"closed, vertices with flags of their own",
         1,
         {{0, none}, {10, none}},
         32,
         {{0, 1}, {1, 0}},
         {}},
        {"closed, a single vertex", 1, {{0, none}}, 0, {{0, 0}}, {}},
        {"explicit zero bulge", 0, {{0, 0.0}, {10, none}}, 0, {{0, 1}}, {0}},
        {"closing segment with a positive bulge runs from the first vertex",
         1,
         {{0, none}, {10, 1.0}},
         0,
         {{0, 1}, {0, 1}},
         {3210}},
        {"closing segment with a negative bulge keeps its direction",
         1,
         {{0, none}, {10, -1.0}},
         0,
         {{0, 1}, {1, 0}},
         {3210}},
    };
    for (const PolylineCase& c : cases) {
        Fixture f;
        CurrentEntity p = entity(EntityKind::Polyline, 0, 0);
        p.flags = c.polylineFlags;
        f.finish(p);
        for (const auto& vx : c.vertices) {
            CurrentEntity v = entity(EntityKind::Vertex, vx.first, 50);
            v.flags = c.vertexFlags;
            // A missing bulge and a bulge of 0 are different inputs: only the second one leaves an
            // arc record. The bulge value alone could not tell them apart, hence the separate
            // flag.
            v.hasBulge = !std::isnan(vx.second);
            v.bulge = v.hasBulge ? vx.second : 0;
            f.finish(v);
        }
        // The closing segment is written when the end of the sequence is finished, because no
        // vertex before it is known to be the last.
        CurrentEntity end = entity(EntityKind::SequenceEnd, 0, 0);
        // The end carries the flags of the vertices and not those of the POLYLINE. With 32 here
        // the close bit is absent, so the case still closes only if the bit was remembered from
        // the POLYLINE itself.
        end.flags = c.vertexFlags;
        f.finish(end);
        std::vector<std::pair<uint32_t, uint32_t>> segments;
        for (const LineRecord& r : f.lineRecords()) segments.push_back({r.fromPoint, r.toPoint});
        std::vector<int32_t> values;
        for (const ArcRecord& a : f.arcRecords()) values.push_back(a.value);
        EXPECT_EQ(segments, c.segments) << c.purpose;
        EXPECT_EQ(values, c.arcValues) << c.purpose;
        // The end has to empty the polyline state, or the first vertex of the next polyline would
        // be joined to the last one of this.
        EXPECT_EQ(f.geometry.polyline.vertexCount, 0u) << c.purpose;
    }
}

// Follows two points through a series of entities: (10, 20) becomes point 0 and (30, 20) point 1.
// Each later step either changes the type of one of them or has to leave the table as it is.
TEST(Geometry, PointTypesAndTransferRules) {
    Fixture f;
    CurrentEntity line = entity(EntityKind::Line, 10, 20);
    line.x2 = 10;
    line.y2 = 20;
    // A line without length is kept: it makes one point and a record whose two ends are the same
    // index.
    f.finish(line);  // both ends on one point
    CurrentEntity insert = entity(EntityKind::Insert, 10, 20);
    insert.level = 0;  // the level is not looked at
    insert.typeNumber = 7;
    f.finish(insert);
    line.x2 = 30;
    f.finish(line);  // an existing point keeps the type the INSERT gave it
    CurrentEntity skipped = line;
    skipped.level = 0;
    // The start is moved to a place no other entity uses, so a line of level 0 that still stored
    // its ends would show up as a third point.
    skipped.x1 = 90;
    f.finish(skipped);
    f.geometry.pointTypeForPoints = 0;
    f.finish(entity(EntityKind::Point, 70, 70));  // POINT entities are off
    ASSERT_EQ(f.model->pointCount, 2u);
    EXPECT_EQ(f.model->points[0].pointType, 7);
    EXPECT_EQ(f.model->points[1].pointType, 5);
    f.geometry.pointTypeForPoints = 0x103;  // only the low 8 bits reach the point
    // The place is that of point 1, so no point is added but its type is replaced: 0x103 is 259,
    // and its low 8 bits are 3. A POINT overwrites the type, while a line leaves it alone.
    f.finish(entity(EntityKind::Point, 30, 20));
    EXPECT_EQ(f.model->points[1].pointType, 3);
    std::vector<LineRecord> lines = f.lineRecords();
    // The INSERT, the POINT entities and the line of level 0 add no line record, which leaves the
    // first and the third entity.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].fromPoint, lines[0].toPoint);
    EXPECT_EQ(f.model->arcCount, 0u);
}

// ---- nothing leaves the grid ------------------------------------------------

CurrentEntity circleAt(double x, double y, double radius) {
    CurrentEntity e = entity(EntityKind::Circle, x, y);
    e.radius = radius;
    return e;
}

// Takes the circle with the same centre and radius and turns it into an arc. The angles are in
// degrees, counter-clockwise.
CurrentEntity arcAt(double x, double y, double radius, double start, double end) {
    CurrentEntity e = circleAt(x, y, radius);
    e.kind = EntityKind::Arc;
    e.startAngle = start * kDegreesToRadians;
    e.endAngle = end * kDegreesToRadians;
    return e;
}

CurrentEntity lineTo(double x1, double y1, double x2, double y2) {
    CurrentEntity e = entity(EntityKind::Line, x1, y1);
    e.x2 = x2;
    e.y2 = y2;
    return e;
}

// The entities of a polyline: x, y and bulge (NAN: none) per vertex.
std::vector<CurrentEntity> polylineOf(std::vector<std::array<double, 3>> vertices, bool closed) {
    // The POLYLINE stays at index 0, and its flags are copied to the SEQEND at the end. The
    // entities have to be finished in this order.
    std::vector<CurrentEntity> out{entity(EntityKind::Polyline, 0, 0)};
    out[0].flags = closed ? 1 : 0;
    for (const auto& v : vertices) {
        CurrentEntity e = entity(EntityKind::Vertex, v[0], v[1]);
        e.hasBulge = !std::isnan(v[2]);
        e.bulge = e.hasBulge ? v[2] : 0;
        out.push_back(e);
    }
    out.push_back(entity(EntityKind::SequenceEnd, 0, 0));
    out.back().flags = out[0].flags;
    return out;
}

// A SPLINE of degree 1 through (10, 50), (20, 50), (1e10, 50) and (30, 50).
CurrentEntity brokenSpline() {
    // The entity keeps a pointer to these groups and is used long after this function has
    // returned, so they must outlive the call. All callers share the one object.
    static SplineGroups groups = [] {
        SplineGroups s;
        s.degree = 1;
        // A spline needs as many knots as control points plus the degree plus one, here 4 + 1 + 1
        // = 6. The doubled end knots make the curve begin and end at its outer control points.
        s.knots = {0, 0, 1, 2, 3, 3};
        s.controlPoints = {{10, 50}, {20, 50}, {1e10, 50}, {30, 50}};
        return s;
    }();
    CurrentEntity e = entity(EntityKind::Spline, 0, 0);
    e.spline = &groups;
    return e;
}

// The grid holds -1 to 101 drawing units in both axes (65500 / 102 a unit).
TEST(Grid, EntitiesThatWouldLeaveItArePassedOverWhole) {
    const double none = NAN;
    // Where x maps onto the grid line 32750.
    const double straddle = 32750 / static_cast<double>(static_cast<float>(65500.0 / 102)) - 1;
    // The limits count as inside: a circle of radius 51 about 50 reaches exactly -1 and 101. The
    // arc about (50, 60) with radius 45 has its ends at y = 82.5 but its top at 105, so testing
    // the ends alone would let it through. A bulge of -2 over a chord of 10 rises 10 units, from
    // 95 to 105; a bulge of -1 rises 5 and stays within. In the closed polyline the vertex at 500
    // costs two of the four segments.
    struct Case {
        const char* purpose;
        std::vector<CurrentEntity> entities;
        uint32_t lines, arcs;
        // The text is each name, a space and its count, joined without a separator, so a second
        // name or a count of 2 would fail the comparison too.
        const char* offGrid;  // the tally's names, "" for none
    } const cases[] = {
        {"a line inside", {lineTo(10, 20, 30, 40)}, 1, 0, ""},
        {"a line to 5e9", {lineTo(10, 20, 5e9, 40)}, 0, 0, "LINE 1"},
        {"ends not finite", {lineTo(1e300, -INFINITY, NAN, -5)}, 0, 0, "LINE 1"},
        {"a line below the minimum", {lineTo(10, 20, -5, 40)}, 0, 0, "LINE 1"},
        {"a circle touching both sides", {circleAt(50, 50, 51)}, 1, 1, ""},
        {"a circle a unit and more beyond", {circleAt(50, 50, 52.01)}, 0, 0, "CIRCLE 1"},
        {"a radius of 1e30", {circleAt(0, 0, 1e30)}, 0, 0, "CIRCLE 1"},
        {"a radius of NaN", {circleAt(50, 50, NAN)}, 0, 0, "CIRCLE 1"},
        {"an arc whose top lies between its ends", {arcAt(50, 60, 45, 30, 150)}, 0, 0, "ARC 1"},
        {"the other arc of that circle: the top is not on it",
         {arcAt(50, 60, 45, 150, 30)},
         1,
         1,
         ""},
        {"an arc of radius 1e12", {arcAt(50, 50, 1e12, 0, 90)}, 0, 0, "ARC 1"},
        {"a point beyond", {entity(EntityKind::Point, 200, 50)}, 0, 0, "POINT 1"},
        {"an INSERT beyond", {[] {
             CurrentEntity e = entity(EntityKind::Insert, 50, -30);
             e.typeNumber = 4;
             return e;
         }()},
         0,
         0,
         "INSERT 1"},
        {"a polyline loses the segments of a vertex beyond, once counted",
         polylineOf({{10, 50, none}, {20, 50, none}, {500, 50, none}, {30, 50, none}}, true),
         2,
         0,
         "POLYLINE 1"},
        {"a bulge that reaches beyond: that segment alone",
         polylineOf({{10, 50, none}, {10, 95, -2}, {20, 95, none}, {20, 50, none}}, false),
         2,
         0,
         "POLYLINE 1"},
        {"the same bulge on the closing segment",
         polylineOf({{20, 95, none}, {20, 50, none}, {10, 50, none}, {10, 95, -2}}, true),
         3,
         0,
         "POLYLINE 1"},
        {"a bulge within the grid", polylineOf({{10, 95, -1}, {20, 95, none}}, false), 1, 1, ""},
        {"a SPLINE is one entity: a part beyond drops the whole of it, its points too",
         {lineTo(10, 50, 20, 50), brokenSpline()},
         1,
         0,
         "SPLINE 1"},
        {"a chord of 1e-5 across a grid line under a bulge of 1e7: a circle of radius 25, but "
         "its record, a chord of one unit, would have a height of 5e6",
         polylineOf({{straddle - 5e-6, 50, 1e7}, {straddle + 5e-6, 50, none}}, false),
         0,
         0,
         "POLYLINE 1"},
    };
    for (const Case& c : cases) {
        // Points, records and the tally start empty for every case; counts from one drawing would
        // otherwise run into the next.
        Fixture f;
        for (const CurrentEntity& e : c.entities) f.finish(e);
        EXPECT_EQ(f.model->lineCount, c.lines) << c.purpose;
        // The counter in the model and the records read back must agree. A dropped entity that had
        // already written a record would set them apart.
        EXPECT_EQ(f.lineRecords().size(), c.lines) << c.purpose;
        EXPECT_EQ(f.model->arcCount, c.arcs) << c.purpose;
        for (uint32_t i = 0; i < f.model->pointCount; ++i) {
            EXPECT_LE(f.model->points[i].x, 65500u) << c.purpose;
            EXPECT_LE(f.model->points[i].y, 65500u) << c.purpose;
            bool isNew = true;  // every point held is found where it is
            // Dropping a SPLINE takes back points that were already entered. If the lookup then
            // still knew a removed point or lost a remaining one, a search would return another
            // index or append a copy.
            EXPECT_EQ(findOrAppendPoint(*f.model, f.model->points[i].x, f.model->points[i].y, isNew),
                      i)
                << c.purpose;
            EXPECT_FALSE(isNew) << c.purpose;
        }
        for (const LineRecord& l : f.lineRecords()) {
            // A record may not refer to a point that was taken back together with a dropped
            // entity.
            EXPECT_LT(l.fromPoint, f.model->pointCount) << c.purpose;
            EXPECT_LT(l.toPoint, f.model->pointCount) << c.purpose;
        }
        const ReasonCount& r = f.geometry.losses.reasons[static_cast<int>(LossReason::OffGrid)];
        std::string names;
        for (uint32_t i = 0; i < r.namesKept; ++i)
            names += std::string(r.names[i].text, r.names[i].length) + " " +
                     std::to_string(r.names[i].count);
        EXPECT_EQ(names, c.offGrid) << c.purpose;
    }
}

TEST(PointTable, FullTableRefusesNewPoints) {
    Fixture f;
    bool isNew = false;
    // The x values differ at the same y, so each call appends a point and its index equals its x.
    for (uint32_t i = 0; i < kPointCapacity; ++i) findOrAppendPoint(*f.model, i, 7, isNew);
    // Filling the last place is not an overflow; the flag rises only when a further new point
    // finds no room.
    EXPECT_FALSE(f.model->overflow);
    // A full table still finds the points it holds. Only the new place (1, 1) below is refused,
    // and the count stays at the capacity.
    EXPECT_EQ(findOrAppendPoint(*f.model, 64999, 7, isNew), 64999u);
    EXPECT_FALSE(isNew);
    findOrAppendPoint(*f.model, 1, 1, isNew);
    EXPECT_TRUE(f.model->overflow);
    EXPECT_EQ(f.model->pointCount, kPointCapacity);
}

// ---- planes, meshes and spline frames -----------------------------------------

TEST(Planes, ClassifiedByTheNormal) {
    const double nan = NAN;
    // The z part has to be more than 64 times as large as x and as y, and exactly 64 times is not
    // enough. The normal 0.01, -0.01, -1 has a ratio of 100 to either and counts as mirrored. A
    // NaN makes every comparison false and so ends as Tilted, while three zeros are taken as the
    // drawing's own plane.
    const struct {
        double x, y, z;
        Plane plane;
    } cases[] = {
        {0, 0, 1, Plane::Up},
        {0, 0, 7.5, Plane::Up},
        {0, 0, 0, Plane::Up},
        {-0.0, 0, -0.0, Plane::Up},  // no direction: the drawing's
        {0, 0, -1, Plane::Mirrored},
        {0.01, -0.01, -1, Plane::Mirrored},
        {1, 0, 64, Plane::Tilted},
        {1, 0, 64.0001, Plane::Up},  // z must outweigh x 64 times
        {0, -1, -64, Plane::Tilted},
        {0, -1, -64.0001, Plane::Mirrored},
        {1, 0, 0, Plane::Tilted},
        {0, 1, 1e-300, Plane::Tilted},
        {nan, 0, 1, Plane::Tilted},
        {0, nan, -1, Plane::Tilted},
        {0, 0, nan, Plane::Tilted},
        {0, 0, INFINITY, Plane::Up},
        {0, 0, -INFINITY, Plane::Mirrored},
    };
    for (const auto& c : cases) {
        CurrentEntity e;
        e.normalX = c.x;
        e.normalY = c.y;
        e.normalZ = c.z;
        EXPECT_EQ(planeOf(e), c.plane) << c.x << " " << c.y << " " << c.z;
    }
}

// What a conversion of entities leaves: points, lines, arcs.
struct Converted {
    Points points;
    std::vector<std::vector<uint32_t>> lines;  // level, line type, from, to
    // Index of the line and value of each arc record.
    std::vector<std::pair<uint32_t, int32_t>> arcs;
    // The order counts as well, so two results are equal only if points and lines got the same
    // numbers. Points are compared by place; their types are not part of the result.
    bool operator==(const Converted& o) const {
        return points == o.points && lines == o.lines && arcs == o.arcs;
    }
};

Converted resultOf(Fixture& f) {
    Converted c{f.points(), {}, {}};
    for (const LineRecord& r : f.lineRecords())
        c.lines.push_back({r.level, r.lineType, r.fromPoint, r.toPoint});
    for (const ArcRecord& a : f.arcRecords()) c.arcs.push_back({a.lineIndex, a.value});
    return c;
}

using Entities = std::vector<CurrentEntity>;

// Every call has a fixture of its own, which lets a drawing and its twin both number their points
// from 0.
Converted converted(const Entities& entities) {
    Fixture f;
    for (const CurrentEntity& e : entities) f.finish(e);
    return resultOf(f);
}

// Works on a copy, so the entity handed in keeps its normal and can still serve as the twin.
CurrentEntity facing(CurrentEntity e, double x, double y, double z) {
    e.normalX = x;
    e.normalY = y;
    e.normalZ = z;
    return e;
}
// With the normal 0, 0, -1 the x axis of the entity's plane points the other way and y stays: x
// becomes -x in the drawing.
CurrentEntity down(const CurrentEntity& e) {
    return facing(e, 0, 0, -1);
}

CurrentEntity withFlags(CurrentEntity e, uint32_t flags) {
    // Both fields get the same bits, so code that reads either one sees the same flags.
    e.flags = e.ownFlags = flags;
    return e;
}

// A NaN bulge stands for a vertex without one. Level 1 transfers; a vertex of level 0 would give
// no segment.
CurrentEntity vertex(double x, double y, double bulge = NAN, uint8_t level = 1) {
    CurrentEntity v = entity(EntityKind::Vertex, x, y);
    v.level = level;
    v.hasBulge = !std::isnan(bulge);
    v.bulge = v.hasBulge ? bulge : 0;
    return v;
}

// Takes radians as they are, so a twin can name an angle such as -120 degrees in exactly the form
// the mirroring is expected to give.
CurrentEntity radiansArc(double x, double y, double start, double end) {
    CurrentEntity e = entity(EntityKind::Arc, x, y);
    e.radius = 10;
    e.startAngle = start;
    e.endAngle = end;
    return e;
}

// Each drawing is compared with its twin: the same geometry drawn in the
// drawing's own plane, or without what is passed over.  A passed-over vertex
// leaves the polyline as it was: its level 0 would otherwise stop the close.
TEST(Planes, EntitiesEqualTheirTwinsInTheDrawingsPlane) {
    const double k = kDegreesToRadians;
    // At x = -30 the circle lies outside the grid, so it can only appear in the result if its x is
    // turned to 30 before the limits are tested.
    CurrentEntity circle = entity(EntityKind::Circle, -30, 40);
    circle.radius = 5;
    CurrentEntity twinCircle = circle;
    twinCircle.x1 = 30;
    CurrentEntity insert = entity(EntityKind::Insert, -20, 10);
    insert.typeNumber = 7;
    CurrentEntity twinInsert = insert;
    twinInsert.x1 = 20;
    CurrentEntity line = entity(EntityKind::Line, 10, 20);
    line.x2 = 30;
    line.y2 = 40;
    const CurrentEntity polyline = entity(EntityKind::Polyline, 0, 0);
    const CurrentEntity seqend = entity(EntityKind::SequenceEnd, 0, 0);
    // Mirroring turns an angle a into 180 - a and reverses the direction, so start and end change
    // places: 300 to 60 degrees becomes 180 - 60 = 120 to 180 - 300 = -120. Bulges change their
    // sign for the same reason. Among the flags of a POLYLINE, 1 closes it, 8 makes it 3D, 16 and
    // 64 are meshes and 4 marks a spline fit; a vertex with 16 belongs to the spline frame and is
    // passed over.
    const struct {
        const char* name;
        Entities drawing, twin;
    } cases[] = {
        {"mirrored circle", {down(circle)}, {twinCircle}},
        {"mirrored insert", {down(insert)}, {twinInsert}},
        {"mirrored arc across 0 degrees",
         {down(radiansArc(-50, 50, 300 * k, 60 * k))},
         {radiansArc(50, 50, 120 * k, -120 * k)}},
        {"mirrored bulged polyline, closed",
         {down(withFlags(polyline, 1)), vertex(0, 0, 0.5), vertex(-10, 0, -1),
          vertex(-10, 10, 0.25), seqend},
         {withFlags(polyline, 1), vertex(0, 0, -0.5), vertex(10, 0, 1), vertex(10, 10, -0.25),
          seqend}},
        {"the polyline's plane ends at its SEQEND",
         {down(polyline), vertex(-10, 0), seqend, polyline, vertex(10, 10), vertex(20, 10), seqend},
         {polyline, vertex(10, 0), seqend, polyline, vertex(10, 10), vertex(20, 10), seqend}},
        {"a 3D polyline is in the drawing's coordinates",
         {down(withFlags(polyline, 8)), vertex(10, 0), vertex(20, 5), seqend},
         {withFlags(polyline, 8), vertex(10, 0), vertex(20, 5), seqend}},
        {"line and point ignore the normal",
         {down(line), facing(entity(EntityKind::Point, 5, 5), 1, 0, 0)},
         {line, entity(EntityKind::Point, 5, 5)}},
        {"circle and insert of normals that give no plane",
         {line, facing(circle, 0, NAN, 1), facing(insert, INFINITY, 0, 0)},
         {line}},
        {"polyline of a normal that gives no plane",
         {facing(withFlags(polyline, 1), 0.7, NAN, 0.7), vertex(0, 0), vertex(10, 0), seqend, line},
         {line}},
        {"polygon mesh",
         {withFlags(polyline, 16), vertex(0, 0), vertex(10, 0), seqend, line},
         {line}},
        {"polyface mesh, a 3D polyline too",
         {withFlags(polyline, 64 | 8), withFlags(vertex(0, 0), 192), withFlags(vertex(10, 0), 192),
          withFlags(vertex(0, 0), 128), seqend, line},
         {line}},
        {"spline frame vertices",
         {withFlags(polyline, 1 | 4), withFlags(vertex(0, 0), 8),
          withFlags(vertex(5, 9, NAN, 0), 16), withFlags(vertex(10, 0), 8),
          withFlags(vertex(20, 9, NAN, 0), 16), seqend},
         {withFlags(polyline, 1 | 4), withFlags(vertex(0, 0), 8), withFlags(vertex(10, 0), 8),
          seqend}},
    };
    for (const auto& c : cases) {
        Converted drawing = converted(c.drawing), twin = converted(c.twin);
        EXPECT_EQ(drawing, twin) << c.name;
        // Two empty results would be equal as well. Cases whose entities are passed over therefore
        // contain a line that must survive.
        EXPECT_FALSE(twin.points.empty()) << c.name;
    }
}

// A lightweight polyline's vertices wait for its end, which names the
// plane; held or spilled to the scratch file, they come back in order, each
// with the level and type number it was read with.
TEST(Planes, LightweightVerticesAreConvertedAtTheEndInTheirPlane) {
    // Three sizes: well within the held vertices, exactly filling them, and more than twice as
    // many, so that the order has to survive the scratch file.
    for (std::size_t count : {std::size_t{3}, kHeldVertices, 2 * kHeldVertices + 5}) {
        for (Plane plane : {Plane::Up, Plane::Mirrored, Plane::Tilted}) {
            // For the mirrored plane x and bulge are written with the opposite sign. The
            // conversion turns both back, so one twin serves both planes.
            const double sign = plane == Plane::Mirrored ? -1 : 1;
            CurrentEntity end = withFlags(entity(EntityKind::LightweightPolyline, 0, 0), 1);
            // Tilted: a normal that gives no plane, so nothing is converted.
            end =
                facing(end, 0, plane == Plane::Tilted ? NAN : 0, plane == Plane::Tilted ? 0 : sign);
            Fixture f;
            // Has to come before the first vertex, as it begins the collection that the end entity
            // later converts.
            startLightweightPolyline(f.geometry);
            for (std::size_t i = 0; i < count; ++i) {
                // The vertices fill rows of 90, which keeps neighbours on different places within
                // the grid: vertex 95 lies at (5, 1). Every third one has a bulge and the middle
                // one has level 2, so a vertex that comes back out of order or with the data of
                // its neighbour changes the result.
                CurrentEntity v =
                    vertex(sign * static_cast<double>(i % 90), static_cast<double>(i / 90),
                           i % 3 == 0 ? sign * 0.25 : NAN, i == count / 2 ? 2 : 1);
                finishLightweightVertex(f.geometry, v);
            }
            f.finish(end);
            Entities twin{withFlags(entity(EntityKind::Polyline, 0, 0), 1)};
            // Without a plane the twin is a POLYLINE with no vertices, which leaves nothing, just
            // as the drawing should.
            if (plane != Plane::Tilted)
                for (std::size_t i = 0; i < count; ++i)
                    twin.push_back(vertex(static_cast<double>(i % 90), static_cast<double>(i / 90),
                                          i % 3 == 0 ? 0.25 : NAN, i == count / 2 ? 2 : 1));
            twin.push_back(entity(EntityKind::SequenceEnd, 0, 0));
            EXPECT_EQ(resultOf(f), converted(twin))
                << count << " vertices, plane " << static_cast<int>(plane);
            EXPECT_FALSE(f.lightweight->spill.failed);
            // The end empties both stores, whichever plane it named, so the next lightweight
            // polyline does not inherit vertices.
            EXPECT_EQ(f.lightweight->heldCount + f.lightweight->spilledCount, 0u);
        }
    }
}

}  // namespace
