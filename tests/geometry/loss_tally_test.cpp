// The tally of losses, seen through the report of whole conversions: each
// entity the conversion passes over counts once, under the reason that
// would still hold with a changed settings file.
#include "geometry/loss_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;
using testing_support::Groups;
using testing_support::operator+;

// WAND transfers; HILFS has level 0, OHNELINIE line type 0; DASHED is set to
// 0; BAUM transfers, TISCH is set to 0.
const char* const kSettings =
    "E 001 001 001 WAND\nE 000 001 000 HILFS\nE 002 000 001 OHNELINIE\n"
    "L 001 CONTINUOUS\nL 000 DASHED\nB 005 BAUM\nB 000 TISCH\nP 005\n";

// What one run leaves behind. The report is what the program writes to its error output, apart
// from the console text, so the two can be checked separately.
struct Converted {
    int exitCode;
    std::string console;
    std::string report;
};

// Runs the whole program on a drawing and a settings file. The counts seen below have therefore
// passed through the reader, the conversion and the output, and not through the tally alone.
Converted convert(const std::string& drawing, const std::string& settings = kSettings) {
    RunResult r = convertPlan(drawing, settings).run;
    return Converted{r.exitCode, r.console, r.errors};
}

// Each pair is a group code and its text, in the order they stand in the drawing. The layer comes
// before the coordinates, and a test can append further groups to the same entity with +.
Groups line(const char* layer) {
    return {{0, "LINE"}, {8, layer}, {10, "10"}, {20, "10"}, {11, "20"}, {21, "20"}};
}
Groups circle(const char* layer) {
    return {{0, "CIRCLE"}, {8, layer}, {10, "50"}, {20, "50"}, {40, "5"}};
}
Groups insert(const char* block) {
    return {{0, "INSERT"}, {8, "WAND"}, {2, block}, {10, "30"}, {20, "30"}};
}
// The y is fixed at 40, so the vertices of a polyline differ in x alone.
Groups vertex(const char* layer, const char* x) {
    return {{0, "VERTEX"}, {8, layer}, {10, x}, {20, "40"}};
}
// All three vertices are on the layer of the POLYLINE. If they were counted one by one, a missing
// layer would show 3 or more here and not 1.
Groups polyline(const char* layer, int flags) {
    return Groups{{0, "POLYLINE"}, {8, layer}, {66, "1"}, {70, std::to_string(flags)}} +
           vertex(layer, "10") + vertex(layer, "20") + vertex(layer, "30") + Groups{{0, "SEQEND"}};
}
// The normal is appended after the vertices, so the reader learns of the plane only when the
// vertices have already gone by.
Groups lightweight(const char* layer, const Groups& normal = {}) {
    return Groups{{0, "LWPOLYLINE"}, {8, layer}, {90, "3"},  {70, "1"},  {10, "10"},
                  {20, "10"},        {10, "20"}, {20, "10"}, {10, "20"}, {20, "20"}} +
           normal;
}
const Groups kNoPlane{{210, "nan"}, {220, "0"}, {230, "1"}};  // a normal without a direction
// This normal lies in the drawing's plane but does have a direction, so its entities transfer,
// unlike those with kNoPlane.
const Groups kTiltedNormal{{210, "1"}, {220, "0"}, {230, "0"}};
// A half ellipse, and an open cubic of four control points; `more` after their groups.
Groups ellipse(const char* layer, const Groups& more) {
    // The groups in `more` come last, so a repeated code replaces the value given here: 40 with
    // 1.5 makes the minor axis longer than the major one, which is malformed, and 11 with 0 leaves
    // a major axis without length, which becomes a point.
    return Groups{{0, "ELLIPSE"}, {8, layer},  {10, "50"}, {20, "50"},     {11, "10"},
                  {21, "0"},      {40, "0.5"}, {41, "0"},  {42, "3.14159"}} +
           more;
}
Groups spline(const char* layer, const Groups& more) {
    Groups g{{0, "SPLINE"}, {8, layer}, {70, "8"}, {71, "3"}};
    // A cubic with four control points needs 4 + 3 + 1 = 8 knots. A further group 40 in `more`
    // makes nine of them and so a malformed curve, and a group 71 of 0 takes away the degree.
    for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"}) g.push_back({40, k});
    for (const char* x : {"10", "20", "30", "40"}) g = g + Groups{{10, x}, {20, x}};
    return g + more;
}

// Stands once before the lines of all the reasons. A run without losses does not print it either.
const std::string kHeading = "Nicht übertragen:\n";

struct ReportCase {
    const char* purpose;
    Groups entities;
    std::string report;  // after the heading; empty: no report at all
};

TEST(LossTally, EachEntityCountsOnceUnderItsReason) {
    // Prepares the case of too many names: 23 layers with one line each, and a second line on the
    // first. The expected text is built in the same loop, so the two cannot drift apart.
    Groups manyLayers;
    std::string names;
    for (int i = 1; i <= 23; ++i) {
        // The leading zero is only part of the name: the layers are listed in the order they first
        // appear and not sorted.
        std::string name = (i < 10 ? "L0" : "L") + std::to_string(i);
        manyLayers = manyLayers + line(name.c_str());
        if (i == 1) manyLayers = manyLayers + line(name.c_str());
        // Only 20 names are listed. The three layers after them have one line each, which gives
        // the "3 weitere Objekte" at the end.
        if (i <= 20) names += (i > 1 ? ", " : "") + name + (i == 1 ? " (2)" : " (1)");
    }
    // Several cases give an entity two reasons at once to fix which one wins. A CIRCLE without a
    // plane on the missing layer NEU counts under the plane, and a malformed SPLINE on HILFS under
    // the malformed curves, because neither would transfer if the settings were changed. In the
    // line type case the last LINE names DASHED first and its layer afterwards; the layer's line
    // type replaces it, so DASHED is counted once and not twice.
    const ReportCase cases[] = {
        {"everything transfers: no report",
         line("WAND") + circle("WAND") + insert("BAUM") +
             Groups{{0, "POINT"}, {10, "5"}, {20, "5"}} + polyline("WAND", 1) +
             lightweight("WAND") + Groups{{0, "VIEWPORT"}, {8, "NEU"}},
         ""},
        {"structure and spline frames are no loss",
         insert("BAUM") + Groups{{66, "1"}, {0, "ATTRIB"}, {8, "NEU"}, {2, "TAG"}, {0, "SEQEND"}} +
             Groups{{0, "POLYLINE"}, {8, "WAND"}, {70, "4"}} +
             Groups{{0, "VERTEX"}, {8, "RAHMEN"}, {70, "16"}, {10, "1"}, {20, "1"}} +
             vertex("WAND", "10") + vertex("WAND", "20") + Groups{{0, "SEQEND"}},
         ""},
        {"kinds without a conversion, by keyword; a dimension's block is its own",
         Groups{{0, "TEXT"},
                {8, "WAND"},
                {0, "MTEXT"},
                {8, "WAND"},
                {0, "HATCH"},
                {2, "SOLID"},
                {0, "DIMENSION"},
                {2, "*DIM12"},
                {0, "HATCH"},
                {0, "3DFACE"}},
         "  Nicht umgesetzte Objektarten: TEXT (1), MTEXT (1), HATCH (2), DIMENSION (1), "
         "3DFACE (1)\n"},
        {"a TEXT on a missing layer counts as TEXT alone",
         Groups{{0, "TEXT"}, {8, "NEU"}, {10, "1"}, {20, "1"}} + line("WAND"),
         "  Nicht umgesetzte Objektarten: TEXT (1)\n"},
        {"a layer missing from the settings file",
         line("NEU") + circle("NEU") + line("WAND") + line("NEU"),
         "  In der Installationsdatei fehlende Layer: NEU (3)\n"},
        {"layers set to 0 by their level or their line type",
         line("HILFS") + circle("OHNELINIE") + line("HILFS"),
         "  Auf 0 gesetzte Layer: HILFS (2), OHNELINIE (1)\n"},
        {"line types: set to 0, missing; a later group 8 gives the layer's again",
         line("WAND") + Groups{{6, "DASHED"}} + line("WAND") + Groups{{6, "BYLAYER"}} +
             Groups{{0, "LINE"}, {6, "DASHED"}, {8, "WAND"}, {10, "1"}, {20, "1"}},
         "  In der Installationsdatei fehlende Linientypen: BYLAYER (1)\n"
         "  Auf 0 gesetzte Linientypen: DASHED (1)\n"},
        {"blocks set to 0 and missing; an INSERT does not look at its level",
         insert("TISCH") + insert("FEHLT") + insert("TISCH") +
             Groups{{0, "INSERT"}, {8, "NEU"}, {2, "BAUM"}, {10, "1"}, {20, "1"}},
         "  In der Installationsdatei fehlende Blöcke: FEHLT (1)\n"
         "  Auf 0 gesetzte Blöcke: TISCH (2)\n"},
        {"an anonymous block's INSERT is dropped by the reader", insert("*U1") + insert("*U2"),
         "  Einfügungen unbenannter Blöcke (*): 2\n"},
        {"a CIRCLE whose normal gives no plane, also on a missing layer; mirrored and tilted ones "
         "transfer, a tilted one on a missing layer counts there",
         circle("WAND") + kNoPlane + circle("NEU") + kNoPlane + circle("WAND") +
             Groups{{230, "-1"}} + circle("WAND") + kTiltedNormal + circle("NEU") + kTiltedNormal,
         "  Ebene ohne Richtung (210/220/230): CIRCLE (2)\n"
         "  In der Installationsdatei fehlende Layer: NEU (1)\n"},
        {"an LWPOLYLINE and a POLYLINE whose normals give no plane, each once; tilted ones "
         "transfer",
         lightweight("WAND", kNoPlane) +
             Groups{{0, "POLYLINE"}, {8, "NEU"}, {70, "0"}, {210, "0"}, {220, "inf"}, {230, "0"}} +
             vertex("NEU", "10") + vertex("NEU", "20") + Groups{{0, "SEQEND"}} +
             lightweight("WAND", kTiltedNormal) +
             Groups{{0, "POLYLINE"}, {8, "WAND"}, {70, "0"}, {210, "0"}, {220, "1"}, {230, "0"}} +
             vertex("WAND", "10") + vertex("WAND", "20") + Groups{{0, "SEQEND"}},
         "  Ebene ohne Richtung (210/220/230): LWPOLYLINE (1), POLYLINE (1)\n"},
        {"meshes, their vertices on a missing layer", polyline("NEU", 16) + polyline("WAND", 64),
         "  Polygon- und Polyflächennetze (POLYLINE): 2\n"},
        {"a polyline counts once, not per vertex",
         polyline("NEU", 0) + lightweight("NEU") + polyline("NEU", 1),
         "  In der Installationsdatei fehlende Layer: NEU (3)\n"},
        {"an entity before any group 8 has no layer",
         Groups{{0, "LINE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "2"}},
         "  In der Installationsdatei fehlende Layer: (ohne Namen) (1)\n"},
        {"keywords the reader does not know, by their name",
         Groups{{0, "IMAGE"}, {8, "WAND"}, {0, "REGION"}, {0, "IMAGE"}},
         "  Nicht umgesetzte Objektarten: IMAGE (2), REGION (1)\n"},
        {"names that begin with a keyword are theirs, not the keyword's",
         Groups{{0, "ARC_DIMENSION"},
                {8, "NEU"},
                {10, "5"},
                {20, "5"},
                {40, "1"},
                {0, "ARCALIGNEDTEXT"},
                {8, "WAND"},
                {0, "POINTCLOUD"},
                {10, "1"},
                {20, "1"}},
         "  Nicht umgesetzte Objektarten: ARC_DIMENSION (1), ARCALIGNEDTEXT (1), POINTCLOUD (1)\n"},
        {"curves: ellipses without a plane, malformed curves by keyword, before the layer; a "
         "degenerate one is a point; a tilted one transfers",
         ellipse("WAND", kNoPlane) + ellipse("NEU", kNoPlane) + ellipse("WAND", kTiltedNormal) +
             ellipse("NEU", {{40, "1.5"}}) + spline("WAND", {{71, "3"}, {40, "0"}}) +
             spline("HILFS", {{71, "0"}}) + spline("NEU", {}) + ellipse("WAND", {{11, "0"}}) +
             ellipse("WAND", {{230, "-1"}}),
         "  Ebene ohne Richtung (210/220/230): ELLIPSE (2)\n"
         "  Fehlerhafte Kurven: ELLIPSE (1), SPLINE (2)\n"
         "  In der Installationsdatei fehlende Layer: NEU (1)\n"},
        {"more than 20 names: the rest together", manyLayers,
         "  In der Installationsdatei fehlende Layer: " + names + " und 3 weitere Objekte\n"},
        {"reasons in their order",
         line("HILFS") + line("NEU") + Groups{{0, "TEXT"}} + circle("WAND") + kNoPlane,
         "  Nicht umgesetzte Objektarten: TEXT (1)\n"
         "  Ebene ohne Richtung (210/220/230): CIRCLE (1)\n"
         "  In der Installationsdatei fehlende Layer: NEU (1)\n  Auf 0 gesetzte Layer: HILFS "
         "(1)\n"},
    };
    for (const ReportCase& c : cases) {
        Converted r = convert(drawingWithEntities(c.entities));
        // Losses are reported but are no failure: the exit code stays 0.
        EXPECT_EQ(r.exitCode, 0) << c.purpose;
        // The whole text is compared, so a reason too many, another order of the lines or a
        // heading without reasons fails as well.
        EXPECT_EQ(r.report, c.report.empty() ? "" : kHeading + c.report) << c.purpose;
    }
}

TEST(LossTally, PointsWithPointType0) {
    // The first POINT names a missing layer and the second has none, yet both count under the
    // point type. The layer is no reason for a POINT to be lost.
    Groups points{{0, "POINT"}, {8, "NEU"}, {10, "5"}, {20, "5"},
                  {0, "POINT"}, {10, "6"},  {20, "6"}};
    // Point type 000 switches POINT entities off as a whole, which is why the report gives a plain
    // number without names.
    std::string settings = "E 001 001 001 WAND\nP 000\n";
    EXPECT_EQ(convert(drawingWithEntities(points), settings).report,
              kHeading + "  POINT mit Punktart 0: 2\n");
}

TEST(LossTally, ADrawingReadAgainForItsExtentsCountsOnce) {
    // A point outside the header's extents: the drawing is read three times.
    Groups entities =
        Groups{{0, "TEXT"}} + line("NEU") + line("WAND") +
        Groups{{0, "LINE"}, {8, "WAND"}, {10, "10"}, {20, "10"}, {11, "300"}, {21, "40"}};
    Converted r = convert(drawingWithEntities(entities));
    EXPECT_EQ(r.exitCode, 0);
    // Shows that the drawing really was read again. Without this check the counts below would also
    // be right for a single reading and would prove nothing.
    EXPECT_NE(r.console.find("Zeichnungsgrenzen neu bestimmt"), std::string::npos);
    // TEXT and NEU occur once in the drawing. Counts carried over from the earlier readings would
    // make them larger than 1.
    EXPECT_EQ(r.report, kHeading +
                            "  Nicht umgesetzte Objektarten: TEXT (1)\n"
                            "  In der Installationsdatei fehlende Layer: NEU (1)\n");
}

TEST(LossTally, NoReportWithoutAConversion) {
    TempDir dir;
    // The drawing holds an unsupported kind and a layer, so any run that did convert it would have
    // losses to report.
    writeFile(dir.file("PLAN.DXF"), drawingWithEntities(Groups{{0, "TEXT"}} + line("NEU")));
    // There is no settings file yet, so this run writes one and converts nothing.
    RunResult generated = runIn(dir.path, {"PLAN"});
    EXPECT_EQ(generated.errors, "") << "settings generation";
    // Replaces the generated file by one that lacks the layer NEU. The update therefore meets a
    // missing layer and must still not report it as a loss.
    writeFile(dir.file("PLAN.INS"), "E 001 001 001 WAND\n");
    RunResult updated = runIn(dir.path, {"PLAN", "-u"});
    EXPECT_EQ(updated.errors, "") << "update of the settings file";
    // This run stops at its option with a message, and that message does not go to the error
    // output either.
    RunResult failed = runIn(dir.path, {"PLAN", "-v:9"});
    EXPECT_EQ(failed.errors, "") << "a run that ends with a message";
}

}  // namespace
