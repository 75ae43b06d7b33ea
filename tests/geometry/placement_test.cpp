// Placed entities under unequal scales: circles, arcs and bulged segments
// become chains of segments and arcs on the ellipse, within half an output
// unit of it, in the order of the entity.
#include "geometry/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/chain_check.h"
#include "geometry/model_fixture.h"

namespace {

using namespace dxftzp;
using model_fixture::entity;
using model_fixture::ModelFixture;

constexpr double kScale = 100;  // output units per drawing unit
using chain_check::kPi;

constexpr uint8_t kLineType = 2;  // other than the level, so that a swap shows

struct Fixture : ModelFixture {
    PlacementState state;
    Fixture(double xScale, double yScale)
        : ModelFixture(Mapping{0, 0, static_cast<float>(kScale)}) {
        CurrentEntity insert;
        insert.kind = EntityKind::Insert;
        insert.x1 = 500;
        insert.y1 = 500;
        insert.insert.xScale = xScale;
        insert.insert.yScale = yScale;
        state.placement = insertPlacement(Placement{}, insert, 0, 0, 0, InsertPlane::Up, 0, 0);
        geometry.placement = &state;
    }
};

// The chain that an elliptic piece left, checked against the ellipse
// (cx, cy) + (a cos t, b sin t) in drawing units, t from t0 to t1: one
// polyline of the entity's numbers, within half an output unit of the
// ellipse both ways (chain_check.h), with arcs where they serve.
struct Ellipse {
    double cx, cy, a, b, t0, t1;
};

void expectChain(Fixture& f, const Ellipse& el, bool closed, const char* what) {
    std::vector<LineRecord> records = f.lineRecords();
    ASSERT_FALSE(records.empty()) << what;
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        EXPECT_EQ(records[i].toPoint, records[i + 1].fromPoint)
            << what << ": a chain, record " << i;
    if (closed) {
        EXPECT_EQ(records.back().toPoint, records.front().fromPoint) << what;
    }
    for (const LineRecord& r : records) {
        EXPECT_EQ(r.level, 1) << what;
        EXPECT_EQ(r.lineType, kLineType) << what;
    }
    std::vector<chain_check::Piece> pieces;
    for (const LineRecord& r : records) {
        const PointRecord &a = f.model->points[r.fromPoint], &b = f.model->points[r.toPoint];
        pieces.push_back({{static_cast<double>(a.x), static_cast<double>(a.y)},
                          {static_cast<double>(b.x), static_cast<double>(b.y)}});
    }
    for (const ArcRecord& arc : f.arcRecords()) {
        pieces[arc.lineIndex].bent = true;
        pieces[arc.lineIndex].value = arc.value;
    }
    EXPECT_GT(f.model->arcCount, 0u) << what << ": arcs where they serve";
    auto curve = [&el](double t) {
        return chain_check::Pt{(el.cx + el.a * std::cos(t)) * kScale,
                               (el.cy + el.b * std::sin(t)) * kScale};
    };
    chain_check::Result r = chain_check::measure(pieces, curve, el.t0, el.t1, 2000);
    EXPECT_LE(r.excess, 0.5) << what << ": " << r.chainToCurve << " / " << r.curveToChain;
}

TEST(Placement, UnequalScalesMakeEllipticPieces) {
    {
        Fixture f(2, 1);
        CurrentEntity arc = entity(EntityKind::Arc, 0, 0, kLineType);
        arc.radius = 3;
        arc.startAngle = 0;
        arc.endAngle = 90 * kDegreesToRadians;
        f.finish(arc);
        expectChain(f, {500, 500, 6, 3, 0, 90 * kDegreesToRadians}, false, "arc");
        // It runs from the start point to the end point.
        EXPECT_EQ(f.model->points[0].x, 506u * 100);
        EXPECT_EQ(f.model->points[f.model->pointCount - 1].y, 503u * 100);
    }
    {
        Fixture f(-1, 3);  // mirrored too
        CurrentEntity circle = entity(EntityKind::Circle, 0, 0, kLineType);
        circle.radius = 1;
        f.finish(circle);
        expectChain(f, {500, 500, 1, 3, 0, 2 * kPi}, true, "circle");
    }
    {
        // A half circle from (0, 0) to (2, 0) below the chord, stretched to depth 4.
        Fixture f(1, 4);
        f.finish(entity(EntityKind::Polyline, 0, 0, kLineType));
        CurrentEntity first = entity(EntityKind::Vertex, 0, 0, kLineType);
        first.hasBulge = true;
        first.bulge = 1;
        f.finish(first);
        f.finish(entity(EntityKind::Vertex, 2, 0, kLineType));
        f.finish(entity(EntityKind::SequenceEnd, 0, 0, kLineType));
        expectChain(f, {501, 500, 1, 4, kPi, 2 * kPi}, false, "bulged segment");
        EXPECT_EQ(f.model->points[0].x, 500u * 100);  // from the first vertex to the second
        EXPECT_EQ(f.model->points[f.model->pointCount - 1].x, 502u * 100);
        for (uint32_t i = 0; i < f.model->pointCount; ++i)
            EXPECT_LE(f.model->points[i].y, 500u * 100) << "below the chord: point " << i;
    }
}

TEST(Placement, UnequalScalesKeepStraightSegmentsAndClosePieces) {
    // A closed polyline whose last vertex is bulged: its closing piece ends at the first vertex.
    Fixture f(3, 1);
    CurrentEntity polyline = entity(EntityKind::Polyline, 0, 0, kLineType);
    polyline.flags = 1;
    f.finish(polyline);
    f.finish(entity(EntityKind::Vertex, 0, 0, kLineType));
    CurrentEntity last = entity(EntityKind::Vertex, 2, 0, kLineType);
    last.hasBulge = true;
    last.bulge = -1;  // clockwise back to the first vertex: below the chord
    f.finish(last);
    f.finish(entity(EntityKind::SequenceEnd, 0, 0, kLineType));
    std::vector<LineRecord> records = f.lineRecords();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().fromPoint, 0u);  // the straight first segment, as it is
    EXPECT_EQ(records.front().toPoint, 1u);
    EXPECT_EQ(records.back().toPoint, 0u);  // the piece closes at the first vertex
    for (uint32_t i = 2; i < f.model->pointCount; ++i)
        EXPECT_LT(f.model->points[i].y, 500u * 100) << "below the chord: point " << i;
}

}  // namespace
