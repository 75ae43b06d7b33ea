// The entity reader: keywords, group rules, and what reaches the drawing model,
// seen through the text listing of whole conversions.
#include "sections/entity_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;
using testing_support::Groups;
using testing_support::operator+;

// In an E record the first number is the level and the second the line type, so WAND gives 1 and 2
// and FENSTER gives 3 and 4. L gives the type of a named line type, B the point type of a named
// block, P the type of a plain POINT. The expected listings below rest on these numbers.
const char* const kSettings =
    "E 001 002 001 WAND\nE 003 004 001 FENSTER\nL 005 STRICH\nB 006 TUER\nP 007\n";

// What a test sees of one run. With the option "-t" the listing is text that section() can cut up;
// without it, it is good only for comparing two runs.
struct Converted {
    int exitCode;
    std::string console;
    std::string listing;  // without CR, the section titles included
};

// Runs one drawing against the settings in a single call. An empty option string means that no
// option is passed at all, which lets the twin tests loop over "-t" and "" and so compare both
// forms of output.
Converted convert(const std::string& drawing, const std::string& settings = kSettings,
                  const char* option = "-t") {
    std::vector<std::string> options;
    if (*option != '\0') options.push_back(option);
    PlanRun r = convertPlan(drawing, settings, options);
    std::string listing;
    // The carriage returns go, so that section() can look for a title followed directly by a line
    // feed and the expected records need no line ends.
    for (char c : r.tzp)
        if (c != '\r') listing += c;
    return Converted{r.run.exitCode, r.run.console, listing};
}

// The lines of one section of the listing.
std::vector<std::string> section(const std::string& listing, const std::string& title) {
    std::vector<std::string> lines;
    // The line feed belongs to the search: a title that is only the beginning of a longer one does
    // not match. A title that is not found gives an empty list, just as a section without records
    // does, so an emptiness check cannot tell the two apart.
    std::size_t at = listing.find(title + "\n");
    if (at == std::string::npos) return lines;
    at += title.size() + 1;
    // A section runs to the next line that begins with "*", which is the next title, or to the end
    // of the listing.
    while (at < listing.size() && listing[at] != '*') {
        std::size_t end = listing.find('\n', at);
        lines.push_back(listing.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// A line record holds its own number, the level, the line type, and the numbers of its start and
// end points in "* Punkte". So "    2  1  5     2     0" is record 2 on level 1 with type 5,
// running from point 2 back to point 0.
std::vector<std::string> lineRecords(const Converted& c) {
    return section(c.listing, "* Linien");
}

// The values carry their line feed as the file reader hands them over; one "ARC" comes without it,
// because the end of the value has to end a keyword too. Case and a leading blank count: "line"
// and " LINE" are no entities.
TEST(EntityKeywords, OrderAndLength) {
    const std::pair<const char*, dxftzp::EntityKind> cases[] = {
        {"LINE\n", dxftzp::EntityKind::Line},
        {"POLYLINE\n", dxftzp::EntityKind::Polyline},
        {"LWPOLYLINE\n", dxftzp::EntityKind::LightweightPolyline},
        // A keyword ends where no letter, digit or "_" follows it.
        {"LINEX\n", dxftzp::EntityKind::None},
        {"ARC_DIMENSION\n", dxftzp::EntityKind::None},
        {"ARCALIGNEDTEXT\n", dxftzp::EntityKind::None},
        {"POINTCLOUD\n", dxftzp::EntityKind::None},
        {"LINE2\n", dxftzp::EntityKind::None},
        {"TEXTx\n", dxftzp::EntityKind::None},
        {"ARC \n", dxftzp::EntityKind::Arc},
        {"LINE-1\n", dxftzp::EntityKind::Line},
        {"line\n", dxftzp::EntityKind::None},
        {" LINE\n", dxftzp::EntityKind::None},
        {"MTEXT\n", dxftzp::EntityKind::None},
        {"TEXT\n", dxftzp::EntityKind::Text},
        {"ARC", dxftzp::EntityKind::Arc},
        {"SPLINE\n", dxftzp::EntityKind::Spline},
        {"ELLIPSE\n", dxftzp::EntityKind::Ellipse},
    };
    for (const auto& c : cases) {
        // The length is counted from the text itself, since a group pair carries a pointer and a
        // length.
        dxftzp::GroupPair pair{0, c.first, std::char_traits<char>::length(c.first)};
        EXPECT_EQ(dxftzp::recogniseKeyword(pair), c.second) << c.first;
    }
}

TEST(EntityKeywords, ALongerNameIsAnEntityOfItsOwn) {
    // The groups of an arc or a point under a name that only begins with the
    // keyword convert to nothing; under the keyword itself, to the arc or point.
    struct Case {
        const char* name;
        const char* keyword;
        const char* title;  // the listing's section that the keyword fills
    };
    const Case cases[] = {
        {"ARC_DIMENSION", "ARC", "* Kreisb\x94gen"},
        {"ARCALIGNEDTEXT", "ARC", "* Kreisb\x94gen"},
        {"POINTCLOUD", "POINT", "* Punkte"},
    };
    // The same groups serve an arc and a point: a point uses 10 and 20 only. The LINE that follows
    // sets all its own coordinates, so it comes out alike whatever stands before it, and it shows
    // that reading goes on after an unknown name.
    auto entity = [](const char* keyword) {
        return drawingWithEntities({{0, keyword},
                                    {8, "WAND"},
                                    {10, "50"},
                                    {20, "50"},
                                    {40, "10"},
                                    {50, "0"},
                                    {51, "90"},
                                    {0, "LINE"},
                                    {8, "WAND"},
                                    {10, "1"},
                                    {20, "1"},
                                    {11, "2"},
                                    {21, "2"}});
    };
    for (const Case& c : cases) {
        Converted longer = convert(entity(c.name));
        Converted keyword = convert(entity(c.keyword));
        EXPECT_EQ(longer.exitCode, 0) << c.name;
        EXPECT_TRUE(section(longer.listing, "* Kreisb\x94gen").empty()) << c.name;
        EXPECT_EQ(lineRecords(longer).size(), 1u) << c.name << ": only the LINE";
        // The two points are the ends of the LINE. A third would mean that the longer name was
        // taken for its keyword, as POINTCLOUD for POINT.
        EXPECT_EQ(section(longer.listing, "* Punkte").size(), 2u) << c.name << ": only the LINE's";
        // The counter-check: under the bare keyword the same groups do fill the section, so the
        // empty results above come from the name and not from unusable groups.
        EXPECT_FALSE(section(keyword.listing, c.title).empty()) << c.keyword;
    }
}

// Most entities here give only the groups that differ from the entity before. Layer, line type and
// coordinates carry over, so the order of the entities is part of the test: moving or removing one
// changes what the later ones inherit.
TEST(EntityGroups, LayerLineTypeAndBlockNames) {
    Converted c = convert(drawingWithEntities({
        {0, "LINE"},   {8, "WAND"},      {10, "1"},        {20, "1"},  {11, "2"},
        {21, "2"},                                                     // level 1, type 2
        {0, "LINE"},   {8, "WAND"},      {6, "STRICH"},    {11, "3"},  // own line type 5
        {0, "LINE"},   {6, "STRICH"},    {8, "FENSTER"},   {11, "4"},  // the layer's again: 4
        {0, "LINE"},   {11, "5"},                                      // keeps level and type
        {0, "LINE"},   {8, "WAND"},      {6, "PUNKTIERT"}, {11, "6"},  // unknown line type
        {0, "LINE"},   {8, "UNBEKANNT"}, {11, "7"},                    // unknown layer
        {0, "INSERT"}, {8, "UNBEKANNT"}, {2, "TUER"},      {10, "50"}, {20, "50"},  // point type 6
        {0, "INSERT"}, {2, "*U1"},       {10, "60"},                    // anonymous: dropped
        {0, "POINT"},  {8, "UNBEKANNT"}, {10, "70"},       {20, "70"},  // point type 7
    }));
    EXPECT_EQ(c.exitCode, 0);
    // Six LINEs give four records, because an unknown line type or an unknown layer drops the
    // line. All four start at point 0, since the start 1, 1 is set once and inherited. The third
    // has type 4 and not 5: its layer comes after its line type, and the later group decides.
    EXPECT_EQ(lineRecords(c),
              (std::vector<std::string>{"    0  1  2     0     1", "    1  1  5     0     2",
                                        "    2  3  4     0     3", "    3  3  4     0     4"}));
    std::vector<std::string> points = section(c.listing, "* Punkte");
    // Seven points are the shared start, four line ends, the INSERT and the POINT. The dropped
    // lines and the anonymous INSERT leave none behind. The last two lie on an unknown layer and
    // are still written, as their types come from the block name and the P record.
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[5].substr(0, 11), "    5 00 06");
    EXPECT_EQ(points[6].substr(0, 11), "    6 00 07");
}

// Group 70 and group 42 mean different things depending on where they stand. The 70 of a VERTEX
// must not replace that of its POLYLINE, and a 42 counts only within a VERTEX.
TEST(EntityGroups, FlagsBulgesAndAngles) {
    Converted c = convert(drawingWithEntities({
        {0, "POLYLINE"}, {8, "WAND"},   {70, "1"},  {0, "VERTEX"}, {10, "0"},
        {20, "20"},      {42, "1"},     {70, "32"},  // its own flags do not open it
        {0, "VERTEX"},   {10, "10"},    {20, "20"}, {0, "SEQEND"}, {0, "POLYLINE"},
        {42, "1"},  // a bulge outside a vertex does not count
        {0, "VERTEX"},   {10, "0"},     {20, "50"}, {0, "VERTEX"}, {10, "10"},
        {20, "50"},      {0, "SEQEND"}, {0, "ARC"}, {10, "50"},    {20, "50"},
        {40, "10"},      {50, "0"},     {51, "90"}, {0, "ENDSEC"}, {0, "LINE"},
        {10, "99"},  // after the section's end: nothing
    }));
    // Two records come from the closed first polyline (its bulged segment and its closing one),
    // one from the second, one from the ARC. The second has no group 70 and stays open; had the
    // closed flag carried over, there would be five.
    EXPECT_EQ(lineRecords(c).size(), 4u);
    std::vector<std::string> arcs = section(c.listing, "* Kreisb\x94gen");
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].substr(0, 11),
              "    0     0");                      // the bulged first segment; closing is straight
    // Arc 1 belongs to line record 3 and is given by its rise over the chord. Radius 10 over 90
    // degrees rises 10 * (1 - cos 45) = 2.929; times the scale 642.157 that is 1880.8, cut to 1880
    // output units, which read back as 2.928.
    EXPECT_EQ(arcs[1], "    1     3      2.928");  // 1880 / 642.157
}

// An entity is complete only when the next group 0 arrives, since more of its groups could follow
// until then. A drawing that stops after the last coordinate therefore loses its last LINE, and
// adding nothing but "ENDSEC" brings it back.
TEST(EntityGroups, TheLastEntityNeedsTheSectionEnd) {
    std::string drawing = groups({{0, "SECTION"},
                                  {2, "HEADER"},
                                  {9, "$EXTMIN"},
                                  {10, "0"},
                                  {20, "0"},
                                  {9, "$EXTMAX"},
                                  {10, "100"},
                                  {20, "100"},
                                  {0, "ENDSEC"},
                                  {0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "LINE"},
                                  {8, "WAND"},
                                  {10, "1"},
                                  {20, "1"},
                                  {11, "2"},
                                  {21, "2"}});
    EXPECT_TRUE(lineRecords(convert(drawing)).empty());
    EXPECT_EQ(lineRecords(convert(drawing + groups({{0, "ENDSEC"}}))).size(), 1u);
}

// With no settings file beside the drawing, the run proposes one from the names it meets instead
// of converting. The "-t" is given on purpose: even an explicit output option must not produce a
// PLAN.TZP.
TEST(EntityGroups, SettingsGenerationConvertsNothing) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"),
              drawingWithEntities({{0, "LINE"}, {8, "WAND"}, {10, "1"}, {11, "2"}}));
    RunResult r = runIn(dir.path, {"PLAN", "-t"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(fileExists(dir.file("PLAN.TZP")));
    EXPECT_NE(readFile(dir.file("PLAN.INS")).find("E 000 001 000 WAND\r\n"), std::string::npos);
}

TEST(EntityGroups, ANameFindsTheRecordOfExactlyThatName) {
    // As generation writes them, in the drawing's order: a longer name first.  After
    // each LINE its level and line type.
    const char* settings =
        "E 001 001 001 WALL\nE 002 004 001 W\nL 001 HIDDEN2\nL 003 HIDDEN\n"
        "B 005 TUERBLATT\nB 006 TUER\nP 007\n";
    // An exact name wins wherever its record stands: W gets level 2 although WALL comes first and
    // begins with it. A name without a record of its own takes the first record that it begins:
    // WAL takes WALL, and HIDD takes HIDDEN2 (type 1), not the later HIDDEN (type 3).
    Converted c = convert(drawingWithEntities({
                              {0, "LINE"},   {8, "W"},    {6, "HIDDEN"},  {10, "1"},  {20, "1"},
                              {11, "2"},     {21, "2"},                               // 2, 3
                              {0, "LINE"},   {8, "W"},    {11, "3"},                  // 2, 4
                              {0, "LINE"},   {8, "WAL"},  {6, "HIDDEN2"}, {11, "4"},  // 1, 1
                              {0, "LINE"},   {6, "HIDD"}, {8, "WALL"},    {11, "5"},  // 1, 1
                              {0, "LINE"},   {8, "W"},    {6, "HIDD"},    {11, "6"},  // 2, 1
                              {0, "INSERT"}, {8, "W"},    {2, "TUER"},    {10, "50"}, {20, "50"},
                          }),
                          settings);
    EXPECT_EQ(c.exitCode, 0);
    EXPECT_EQ(lineRecords(c),
              (std::vector<std::string>{"    0  2  3     0     1", "    1  2  4     0     2",
                                        "    2  1  1     0     3", "    3  1  1     0     4",
                                        "    4  2  1     0     5"}));
    std::vector<std::string> points = section(c.listing, "* Punkte");
    // One shared start, five line ends and the INSERT, so the INSERT's point is number 6. Taking
    // the first record that begins with TUER would have given TUERBLATT's type 5.
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[6].substr(0, 11), "    6 00 06") << "TUER's own point type";
}

// A lightweight polyline gives exactly the records of the equivalent
// POLYLINE / VERTEX / SEQEND sequence.
struct Vertex {
    // Coordinates and bulge stay text, so both spellings of the polyline carry the same characters
    // into the drawing and no rounding in the test can make them differ.
    const char* x;
    const char* y;
    const char* bulge;  // nullptr: none
};

// One shape to be written in both forms. The flags are the text of group 70; bit 1 closes the
// polyline, so "129" (128 + 1) is closed as well.
struct PolylineCase {
    const char* purpose;
    const char* flags;
    std::vector<Vertex> vertices;
};

// Here the vertices have no keyword of their own: a new group 10 begins the next one. The bulge
// must therefore follow the coordinates of the vertex whose outgoing segment it bends.
std::string asLightweight(const PolylineCase& c) {
    Groups g{
        {0, "LWPOLYLINE"}, {8, "FENSTER"}, {90, std::to_string(c.vertices.size())}, {70, c.flags}};
    for (const Vertex& v : c.vertices) {
        g.push_back({10, v.x});
        g.push_back({20, v.y});
        if (v.bulge != nullptr) g.push_back({42, v.bulge});
    }
    return drawingWithEntities(g);
}

// The long form of the same shape. Each VERTEX repeats the layer, as the light form states it once
// for all, and the bulge falls inside the VERTEX it belongs to, where alone it counts.
std::string asPolyline(const PolylineCase& c) {
    Groups g{{0, "POLYLINE"}, {8, "FENSTER"}, {66, "1"}, {70, c.flags}};
    for (const Vertex& v : c.vertices) {
        g.insert(g.end(), {{0, "VERTEX"}, {8, "FENSTER"}, {10, v.x}, {20, v.y}});
        if (v.bulge != nullptr) g.push_back({42, v.bulge});
    }
    g.insert(g.end(), {{0, "SEQEND"}, {8, "FENSTER"}});
    return drawingWithEntities(g);
}

TEST(LightweightPolyline, EqualsThePolylineSequence) {
    // The pair 1 and 1.0000001 differs in the drawing but falls on one output point, so both forms
    // must treat the empty segment alike. A bulge on the last vertex bends the closing segment
    // back to the first, which is why it matters only in the closed cases.
    const PolylineCase cases[] = {
        {"open", "0", {{"0", "0", nullptr}, {"10", "0", nullptr}, {"10", "10", nullptr}}},
        {"closed", "1", {{"0", "0", nullptr}, {"10", "0", nullptr}, {"10", "10", nullptr}}},
        {"positive, negative and zero bulges",
         "0",
         {{"0", "0", "0.5"}, {"10", "0", "-0.5"}, {"20", "0", "0"}, {"30", "0", nullptr}}},
        {"one vertex, closed", "1", {{"5", "5", nullptr}}},
        {"vertices on one output point",
         "1",
         {{"1", "1", nullptr}, {"1.0000001", "1", nullptr}, {"20", "20", nullptr}}},
        {"closing segment with a bulge",
         "1",
         {{"0", "0", nullptr}, {"10", "0", nullptr}, {"10", "10", "-1"}}},
        {"closing segment with a positive bulge",
         "129",
         {{"0", "0", "0.25"}, {"10", "0", nullptr}, {"10", "10", "1"}}},
    };
    for (const PolylineCase& c : cases) {
        for (const char* option : {"-t", ""}) {
            Converted light = convert(asLightweight(c), kSettings, option);
            Converted heavy = convert(asPolyline(c), kSettings, option);
            EXPECT_EQ(light.exitCode, 0) << c.purpose;
            EXPECT_EQ(light.listing, heavy.listing) << c.purpose << " " << option;
        }
        // Two empty listings would be equal too, so each shape must also draw something. The
        // single vertex is left out, as it has no segment to draw.
        if (c.vertices.size() > 1) {
            EXPECT_FALSE(lineRecords(convert(asLightweight(c))).empty()) << c.purpose;
        }
    }
}

TEST(LightweightPolyline, ItsLayerAndLineTypeReachEveryVertex) {
    Converted c = convert(drawingWithEntities({{0, "LWPOLYLINE"},
                                               {8, "WAND"},
                                               {6, "STRICH"},
                                               {70, "1"},
                                               {10, "0"},
                                               {20, "0"},
                                               {10, "10"},
                                               {20, "0"},
                                               {10, "10"},
                                               {20, "10"}}));
    // Every segment has type 5, the polyline's own line type, and not WAND's 2. The third record
    // closes the shape from point 2 to point 0.
    EXPECT_EQ(lineRecords(c),
              (std::vector<std::string>{"    0  1  5     0     1", "    1  1  5     1     2",
                                        "    2  1  5     2     0"}));
}

// ---- planes, meshes and spline frames -----------------------------------------

// Each drawing converts exactly as its twin: the same geometry drawn in the
// drawing's own plane, or without what is passed over.  Read as writers
// write them: the normal after the entity's other groups.
struct TwinCase {
    // The two sides go through separate conversions and are compared as a whole, so a twin has to
    // give the same records in the same order, not merely the same picture.
    const char* name;
    Groups drawing, twin;
};

const Groups kLine{{0, "LINE"}, {8, "WAND"}, {10, "5"}, {20, "5"}, {11, "95"}, {21, "5"}};
// A normal pointing straight down mirrors the entity's plane: x changes its sign and y stays, so
// -30, 40 is drawn at 30, 40.
const Groups kDown{{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}};

// A SPLINE's groups are its own, an ELLIPSE's are its own but for its
// centre: the fields other entities keep from entity to entity stay as
// they were.  A SPLINE's value that does not parse repeats the one before
// it; an ELLIPSE without its numbers is a full circle.
TEST(EntityGroups, SplineAndEllipseGroupsAreTheirOwn) {
    // Nine knots, five weights and five control points for degree 3 (5 + 3 + 1 = 9). Codes 10, 20,
    // 40, 42 and 70 are the ones that other entities use for place, radius, bulge and flags, so
    // anything stored in the shared fields would show in the next CIRCLE. The fifth knot is the
    // value that may fail to parse; the one before it is "0".
    auto spline = [](const char* fifthKnot) {
        Groups g{{0, "SPLINE"}, {8, "WAND"}, {70, "8"},    {71, "3"},
                 {72, "9"},     {73, "5"},   {42, "1e-10"}};
        for (const char* k : {"0", "0", "0", "0", fifthKnot, "1", "1", "1", "1"})
            g.push_back({40, k});
        for (const char* w : {"1", "2", "1", "2", "1"}) g.push_back({41, w});
        for (const char* x : {"10", "30", "50", "70", "90"}) g = g + Groups{{10, x}, {20, x}};
        return g;
    };
    const Groups circle{{0, "CIRCLE"}, {8, "WAND"}, {10, "20"}, {20, "80"}, {40, "5"}};
    const Groups ellipse{{0, "ELLIPSE"}, {8, "WAND"}, {10, "60"}, {20, "30"}, {11, "8"},
                         {21, "0"},      {40, "0.5"}, {41, "0"},  {42, "1"}};
    // Neither centre nor ratio nor angles are given. The centre 60, 30 carries over from the
    // ellipse before, and the axis 0, 4 has the length 4, so this must equal a circle of radius 4
    // there.
    const Groups bare{{0, "ELLIPSE"}, {8, "WAND"}, {11, "0"}, {21, "4"}};
    // The CIRCLEs without groups are the probes. The first must repeat the opening circle, 20, 80
    // with radius 5, untouched by the spline. The last takes the centre 60, 30 from the ellipses
    // but keeps radius 5, because their 40 is a ratio and not a radius.
    Converted drawing = convert(drawingWithEntities(circle + spline("abc") + Groups{{0, "CIRCLE"}} +
                                                    ellipse + bare + Groups{{0, "CIRCLE"}}));
    Converted twin = convert(
        drawingWithEntities(circle + spline("0") + circle + ellipse +
                            Groups{{0, "CIRCLE"}, {8, "WAND"}, {10, "60"}, {20, "30"}, {40, "4"}} +
                            Groups{{0, "CIRCLE"}, {8, "WAND"}, {10, "60"}, {20, "30"}, {40, "5"}}));
    EXPECT_EQ(drawing.exitCode, 0);
    EXPECT_EQ(drawing.listing, twin.listing);
    // Keeps the comparison from passing on two listings that lack the curves.
    EXPECT_GT(lineRecords(drawing).size(), 6u);
}

TEST(EntityPlanes, EntitiesConvertAsTheirTwinsInTheDrawingsPlane) {
    const Groups circle{{0, "CIRCLE"}, {8, "WAND"}, {10, "-30"}, {20, "40"}, {40, "5"}};
    // Mirroring x turns an angle a into 180 - a and reverses the direction of turning, so start
    // and end change places. From 300 to 60 becomes 180 - 60 = 120 to 180 - 300 = -120, which is
    // what the twin states.
    const Groups arc{{0, "ARC"}, {8, "WAND"}, {10, "-50"}, {20, "50"},
                     {40, "10"}, {50, "300"}, {51, "60"}};
    const Groups insert{{0, "INSERT"}, {8, "WAND"}, {2, "TUER"}, {10, "-20"}, {20, "30"}};
    // Mirrored bulges change their sign in the twins, since a left turn becomes a right turn. A
    // POLYLINE states its normal before its vertices, and it has to hold for all of them. Where
    // something is to be passed over, kLine stands beside it, so that the twin still has records
    // to compare.
    const TwinCase cases[] = {
        {"mirrored circle",
         circle + kDown,
         {{0, "CIRCLE"}, {8, "WAND"}, {10, "30"}, {20, "40"}, {40, "5"}}},
        {"mirrored arc across 0 degrees",
         arc + kDown,
         {{0, "ARC"}, {8, "WAND"}, {10, "50"}, {20, "50"}, {40, "10"}, {50, "120"}, {51, "-120"}}},
        {"mirrored insert",
         insert + kDown,
         {{0, "INSERT"}, {8, "WAND"}, {2, "TUER"}, {10, "20"}, {20, "30"}}},
        {"mirrored bulged lightweight polyline",
         Groups{{0, "LWPOLYLINE"},
                {8, "WAND"},
                {90, "3"},
                {70, "1"},
                {10, "-10"},
                {20, "10"},
                {42, "0.5"},
                {10, "-60"},
                {20, "10"},
                {42, "-1"},
                {10, "-60"},
                {20, "60"}} +
             kDown,
         {{0, "LWPOLYLINE"},
          {8, "WAND"},
          {90, "3"},
          {70, "1"},
          {10, "10"},
          {20, "10"},
          {42, "-0.5"},
          {10, "60"},
          {20, "10"},
          {42, "1"},
          {10, "60"},
          {20, "60"}}},
        {"mirrored bulged polyline",
         Groups{{0, "POLYLINE"}, {8, "WAND"}, {66, "1"}, {70, "1"}} + kDown +
             Groups{{0, "VERTEX"},
                    {10, "-10"},
                    {20, "10"},
                    {42, "0.5"},
                    {0, "VERTEX"},
                    {10, "-60"},
                    {20, "10"},
                    {0, "VERTEX"},
                    {10, "-60"},
                    {20, "60"},
                    {42, "-0.25"},
                    {0, "SEQEND"}},
         {{0, "POLYLINE"},
          {8, "WAND"},
          {66, "1"},
          {70, "1"},
          {0, "VERTEX"},
          {10, "10"},
          {20, "10"},
          {42, "-0.5"},
          {0, "VERTEX"},
          {10, "60"},
          {20, "10"},
          {0, "VERTEX"},
          {10, "60"},
          {20, "60"},
          {42, "0.25"},
          {0, "SEQEND"}}},
        {"the normal starts afresh at every entity; one that does not parse is kept",
         circle + Groups{{230, "-1e0"}, {230, "abwärts"}} + kLine +
             Groups{{0, "CIRCLE"}, {10, "30"}, {20, "40"}},
         Groups{{0, "CIRCLE"}, {8, "WAND"}, {10, "30"}, {20, "40"}, {40, "5"}} + kLine +
             Groups{{0, "CIRCLE"}, {10, "30"}, {20, "40"}}},
        {"a circle whose normal gives no plane",
         kLine + circle + Groups{{210, "nan"}, {220, "0"}, {230, "0.8"}}, kLine},
        {"polyface mesh",
         kLine + Groups{{0, "POLYLINE"}, {8, "WAND"},   {66, "1"},   {70, "64"},    {71, "3"},
                        {72, "1"},       {0, "VERTEX"}, {10, "10"},  {20, "10"},    {70, "192"},
                        {0, "VERTEX"},   {10, "90"},    {20, "10"},  {70, "192"},   {0, "VERTEX"},
                        {10, "50"},      {20, "90"},    {70, "192"}, {0, "VERTEX"}, {10, "0"},
                        {20, "0"},       {70, "128"},   {71, "1"},   {72, "2"},     {73, "3"},
                        {0, "SEQEND"}},
         kLine},
        {"spline-fit polyline: its frame is not drawn, and a vertex's own flags end with it",
         Groups{{0, "POLYLINE"}, {8, "WAND"},  {66, "1"},     {70, "5"},        {0, "VERTEX"},
                {10, "10"},      {20, "10"},   {70, "16"},    {0, "VERTEX"},    {10, "20"},
                {20, "20"},      {70, "8"},    {0, "VERTEX"}, {8, "UNBEKANNT"}, {10, "50"},
                {20, "90"},      {70, "16"},   {0, "VERTEX"}, {8, "WAND"},      {10, "40"},
                {20, "20"},      {0, "SEQEND"}},
         {{0, "POLYLINE"},
          {8, "WAND"},
          {66, "1"},
          {70, "5"},
          {0, "VERTEX"},
          {10, "20"},
          {20, "20"},
          {70, "8"},
          {0, "VERTEX"},
          {8, "WAND"},
          {10, "40"},
          {20, "20"},
          {0, "SEQEND"}}},
    };
    for (const TwinCase& c : cases) {
        for (const char* option : {"-t", ""}) {
            Converted drawing = convert(drawingWithEntities(c.drawing), kSettings, option);
            Converted twin = convert(drawingWithEntities(c.twin), kSettings, option);
            EXPECT_EQ(drawing.exitCode, 0) << c.name;
            // The console is compared as well, so whatever is passed over must not change the
            // messages there either.
            EXPECT_EQ(drawing.console, twin.console) << c.name << " " << option;
            EXPECT_EQ(drawing.listing, twin.listing) << c.name << " " << option;
        }
        // Guards the comparison: a twin that drew nothing would make any equally empty drawing
        // pass.
        EXPECT_FALSE(section(convert(drawingWithEntities(c.twin)).listing, "* Punkte").empty())
            << c.name;
    }
}

// ---- paper space ---------------------------------------------------------------

// The sheet's entities (own group 67 read as 1 by "%d") are passed over as if
// absent: a POLYLINE with its vertices, whatever their own 67, an LWPOLYLINE
// with its vertices, an INSERT with its point and its block's geometry.  Their
// places (around 500, 500) lie far beyond the model's extents, which stay.
TEST(PaperSpace, TheSheetsEntitiesArePassedOverAndCounted) {
    // The block draws one line from its base point. An INSERT of it would add that line to the
    // result, so it shows whether the sheet's INSERT is really left out with its geometry.
    const Groups blocks{{0, "BLOCK"}, {8, "0"},        {2, "KASTEN"}, {70, "0"}, {10, "0"},
                        {20, "0"},    {0, "LINE"},     {8, "0"},      {10, "0"}, {20, "0"},
                        {11, "5"},    {21, "5"},       {0, "ENDBLK"}};
    // An empty space argument leaves group 67 out altogether, which is different from giving it
    // the value "0"; both belong to the model.
    auto line = [](const char* space, const char* x) {
        Groups g{{0, "LINE"}, {8, "WAND"}};
        if (*space != '\0') g.push_back({67, space});
        g.insert(g.end(), {{10, x}, {20, "10"}, {11, "20"}, {21, "30"}});
        return g;
    };
    // Only a value read as 1 means the sheet, so absent, "0", "-1", "2" and the unreadable "x" all
    // stay in the model. Each line has its own x, so that a missing one cannot hide behind
    // another.
    const Groups model = line("", "10") + line("0", "11") + line("-1", "12") + line("2", "13") +
                         line("x", "14") +
                         Groups{{0, "POLYLINE"}, {8, "FENSTER"}, {70, "1"}, {0, "VERTEX"},
                                {10, "30"},      {20, "30"},      {0, "VERTEX"}, {10, "40"},
                                {20, "30"},      {0, "SEQEND"}};
    // " 1" and "01" also read as 1. The first VERTEX has no 67 and the second has one: the
    // POLYLINE's own group decides for both.
    const Groups sheet =
        line("1", "500") + line(" 1", "510") + line("01", "520") +
        Groups{{0, "POLYLINE"}, {8, "WAND"},   {67, "1"},  {70, "1"},     {0, "VERTEX"},
               {10, "500"},     {20, "500"},   {0, "VERTEX"}, {67, "1"},  {10, "600"},
               {20, "500"},     {42, "1"},     {0, "SEQEND"}, {67, "1"},  {0, "LWPOLYLINE"},
               {8, "WAND"},     {67, "1"},     {90, "2"},     {70, "1"},  {10, "500"},
               {20, "600"},     {10, "600"},   {20, "600"},   {0, "INSERT"}, {8, "WAND"},
               {67, "1"},       {2, "TUER"},   {10, "550"},   {20, "550"}, {0, "INSERT"},
               {8, "WAND"},     {67, "1"},     {2, "KASTEN"}, {10, "560"},   {20, "560"}};
    // The A record makes the run keep KASTEN's geometry. TUER has a B record instead, so the two
    // INSERTs cover both ways in which a block can be drawn.
    const std::string settings = std::string(kSettings) + "A KASTEN\n";
    // The sheet between the model's entities, and after them: the model's own
    // groups follow, so nothing of the sheet stays in the entity's fields.
    const Groups drawn = sheet + model + sheet;
    for (const char* option : {"-t", ""}) {
        SCOPED_TRACE(option);
        Converted withSheet = convert(drawingWithBlocks(blocks, drawn), settings, option);
        Converted without = convert(drawingWithBlocks(blocks, model), settings, option);
        EXPECT_EQ(withSheet.exitCode, 0);
        // The console stays the same because the report of what was passed over goes to the error
        // output, checked further down.
        EXPECT_EQ(withSheet.console, without.console);
        EXPECT_EQ(withSheet.listing, without.listing);
    }
    // Five LINEs and a closed polyline of two vertices, which runs there and back: 5 + 2 = 7.
    EXPECT_EQ(lineRecords(convert(drawingWithBlocks(blocks, model), settings)).size(), 7u);

    RunResult r = convertPlan(drawingWithBlocks(blocks, drawn), settings).run;
    // The sheet stands in the drawing twice, so every count is doubled: 3 LINEs give 6 and 2
    // INSERTs give 4, while vertices are not counted on their own. The string is split after \xBC
    // because the "b" that follows is a hexadecimal digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(r.errors,
              "Nicht \xC3\xBC"
              "bertragen:\n  Im Papierbereich: LINE (6), POLYLINE (2), LWPOLYLINE (2), "
              "INSERT (4)\n");

    // Settings generation still proposes the sheet's names.
    TempDir gen;
    writeFile(gen.file("PLAN.DXF"),
              drawingWithEntities(Groups{{0, "LINE"}, {8, "BLATT"}, {67, "1"}, {6, "RAHMEN"}}));
    // No PLAN.INS exists in this directory, so the run generates one.
    ASSERT_EQ(runIn(gen.path, {"PLAN"}).exitCode, 0);
    std::string proposed = readFile(gen.file("PLAN.INS"));
    EXPECT_NE(proposed.find("BLATT"), std::string::npos);
    EXPECT_NE(proposed.find("RAHMEN"), std::string::npos);
}

}  // namespace

namespace {

// Compares field by field, and exactly, since the question is whether anything was written at all.
// A field added to CurrentEntity has to be added here too, or a change to it goes unnoticed.
bool sameEntity(const dxftzp::CurrentEntity& a, const dxftzp::CurrentEntity& b) {
    return a.kind == b.kind && a.level == b.level && a.typeNumber == b.typeNumber && a.x1 == b.x1 &&
           a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.radius == b.radius &&
           a.bulge == b.bulge && a.hasBulge == b.hasBulge && a.startAngle == b.startAngle &&
           a.endAngle == b.endAngle && a.flags == b.flags && a.normalX == b.normalX &&
           a.normalY == b.normalY && a.normalZ == b.normalZ && a.ownFlags == b.ownFlags;
}

// The drawing walk passes over the value lines of the groups that
// entityGroupUsed rejects without reading them: for every such group, in
// either mode, the handler must change nothing at all (no geometry, console
// or table is even at hand here).
TEST(EntityGroups, GroupsPassedOverChangeNothing) {
    using namespace dxftzp;
    auto tables = std::make_unique<MappingTables>();
    resetTables(*tables);
    // Generating collects names in the tables while converting only looks them up, so each mode
    // has its own way of leaving a trace.
    for (bool convert : {false, true}) {
        EntityReader r;
        r.mode = convert ? kConverting : kGenerating;
        r.tables = tables.get();
        r.entity.kind = EntityKind::LightweightPolyline;  // the kind most groups act on
        // Starts out true so that a handler that finished the waiting vertex would be seen by the
        // flag falling to false.
        r.vertexPending = true;
        const CurrentEntity before = r.entity;
        // The range reaches below zero and past 1000, so codes that are negative or unusually high
        // are tried as well. The reader is not reset in between: after a change every later check
        // fails too, and the first code reported is the one to look at.
        for (int32_t code = -3; code < 1100; ++code) {
            if (entityGroupUsed(r.mode, code)) continue;
            // Values that would have an effect if the group were acted on: a number, an anonymous
            // name, an entity keyword, the section's end, and a number without its line feed.
            for (const char* value : {"1.5\n", "*X\n", "LINE\n", "ENDSEC\n", "7"}) {
                GroupPair pair{code, value, std::strlen(value)};
                EXPECT_FALSE(handleEntityValue(r, pair)) << code;
                EXPECT_TRUE(sameEntity(r.entity, before)) << code << " " << value;
                EXPECT_TRUE(r.vertexPending) << code;
            }
        }
        // Still empty tables show that none of the values was taken for a layer or line type name,
        // which is what generating would do with a name it uses.
        EXPECT_EQ(tables->layerCount, 0u);
        EXPECT_EQ(tables->lineTypeCount, 0u);
    }
}

}  // namespace
