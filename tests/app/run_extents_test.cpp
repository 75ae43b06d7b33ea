// Extents that do not enclose the drawing are determined from its points.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;
using testing_support::Groups;
using testing_support::operator+;

const char* const kSettings = "E 001 001 001 WAND\nP 000\n";
// Spans two console lines: the message on the new extents must come directly before the line on
// writing, not merely somewhere in the output.
const char* const kWidened = "  Zeichnungsgrenzen neu bestimmt\nSchreibe TZP-Datei";

std::string withHeader(const Groups& header, const Groups& entities) {
    Groups g{{0, "SECTION"}, {2, "HEADER"}};
    g.insert(g.end(), header.begin(), header.end());
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    g.insert(g.end(), entities.begin(), entities.end());
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return groups(g);
}

// The numbers are passed as text and go into the drawing as written, so that forms such as 1e+20
// can be tried.
Groups extents(const char* x0, const char* y0, const char* x1, const char* y1) {
    return {{9, "$EXTMIN"}, {10, x0}, {20, y0}, {9, "$EXTMAX"}, {10, x1}, {20, y1}};
}

Groups line(const char* x1, const char* y1, const char* x2, const char* y2) {
    return {{0, "LINE"}, {8, "WAND"}, {10, x1}, {20, y1}, {11, x2}, {21, y2}};
}

struct Outcome {
    int exitCode;
    std::string console;
    std::string listing;
};

Outcome convert(const std::string& drawing) {
    PlanRun r = convertPlan(drawing, kSettings, {"-t"});
    return Outcome{r.run.exitCode, r.run.console, r.tzp};
}

struct ExtentsCase {
    const char* purpose;
    std::string drawing;
    bool widened;
    const char* firstPoint;  // the first point line of the listing, CR LF included
};

// The last digits of the first row tell the extents in use. The same corner, x 10 and y 20, is
// listed with y first: 20.000 and 9.999 under the header 0 to 100, 20.000 and 10.000 when the
// extents come from the points, 19.997 and 9.996 when the header is joined with a point at x 300.
// The circle about (90, 50) with radius 20 reaches x 110, so it widens the extents although its
// centre lies inside the header's.
TEST(Extents, WidenedOnlyWhenTheHeaderDoesNotFit) {
    const Groups inside = line("10", "20", "30", "40");
    const ExtentsCase cases[] = {
        {"enclosing header: kept", withHeader(extents("0", "0", "100", "100"), inside), false,
         "    0 00 00     20.000      9.999\r\n"},
        {"no header", withHeader({}, inside), true, "    0 00 00     20.000     10.000\r\n"},
        {"placeholder extents", withHeader(extents("1e+20", "1e+20", "-1e+20", "-1e+20"), inside),
         true, "    0 00 00     20.000     10.000\r\n"},
        {"only $EXTMIN", withHeader({{9, "$EXTMIN"}, {10, "0"}, {20, "0"}}, inside), true,
         "    0 00 00     20.000     10.000\r\n"},
        {"a point outside: joined with the header",
         withHeader(extents("0", "0", "100", "100"), line("10", "20", "300", "40")), true,
         "    0 00 00     19.997      9.996\r\n"},
        {"a point far beyond the limit takes no part (its line is passed over)",
         withHeader(extents("0", "0", "100", "100"), line("10", "20", "1e12", "40") + inside),
         false, "    0 00 00     20.000      9.999\r\n"},
        {"a circle reaching beyond the header",
         withHeader(extents("0", "0", "100", "100"),
                    inside + Groups{{0, "CIRCLE"}, {8, "WAND"}, {10, "90"}, {20, "50"}, {40, "20"}}),
         true, "    0 00 00     20.000     10.000\r\n"},
    };
    for (const ExtentsCase& c : cases) {
        Outcome o = convert(c.drawing);
        EXPECT_EQ(o.exitCode, 0) << c.purpose;
        EXPECT_EQ(o.console.find(kWidened) != std::string::npos, c.widened) << c.purpose;
        // The first and the last find are the same, so the section line is not printed again when
        // the drawing is read a second time.
        EXPECT_EQ(o.console.find("Lese ENTITIES"), o.console.rfind("Lese ENTITIES"))
            << c.purpose << ": section lines appear once";
        // Skips the heading "* Punkte": its line break is found at 8, so the first row starts at
        // 10 and is cut out with its own line break.
        std::size_t first = o.listing.find("\r\n") + 2;
        EXPECT_EQ(o.listing.substr(first, o.listing.find("\r\n", first) + 2 - first), c.firstPoint)
            << c.purpose;
    }
}

TEST(Extents, NothingMappedKeepsAnEmptyModel) {
    // The TEXT entity gives no point, so there is nothing to determine the extents from; the run
    // still succeeds and lists its three headings.
    Outcome o = convert(withHeader({}, {{0, "TEXT"}, {8, "WAND"}, {10, "5"}}));
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_NE(o.console.find(kWidened), std::string::npos);
    EXPECT_EQ(o.listing, "* Punkte\r\n* Linien\r\n* Kreisb\x94gen\r\n");
}

// Scratch files with names, in a folder of the test's, so that their sizes
// can be seen after the run.
std::string scratchFolder;
// Numbers the files in the order of their creation. The run lambda below sets it back to 0,
// because it finds the block file by its number.
int scratchCount = 0;
std::FILE* namedScratch(void*) {
    return std::fopen((scratchFolder + "/scratch" + std::to_string(scratchCount++)).c_str(), "w+b");
}

// Every reading of the drawing replays its blocks alike, and the definitions
// are kept once, whatever the number of readings.
TEST(Extents, BlocksAreReplayedInEveryReadingAndKeptOnce) {
    Groups lines, reference;
    for (int i = 0; i < 3000; ++i) {
        std::string y = std::to_string(i % 100) + ".25";
        const Groups l{{0, "LINE"}, {8, "WAND"}, {10, "0.5"}, {20, y}, {11, "2"}, {21, y}};
        lines.insert(lines.end(), l.begin(), l.end());
        // The INSERT below places the block at (300, 100), so the reference holds the same line
        // moved by that: for i = 7, y 7.25 becomes 107.25, and x 0.5 and 2 become 300.5 and 302.
        // Halves and quarters are exact in binary, so the moved and the written coordinates are
        // equal.
        std::string placed = std::to_string(100 + i % 100) + ".25";
        const Groups r{{0, "LINE"},  {8, "WAND"}, {10, "300.5"},
                       {20, placed}, {11, "302"}, {21, placed}};
        reference.insert(reference.end(), r.begin(), r.end());
    }
    Groups blocks{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "GROSS"}, {10, "0"}, {20, "0"}};
    blocks.insert(blocks.end(), lines.begin(), lines.end());
    blocks.insert(blocks.end(), {{0, "ENDBLK"}, {0, "ENDSEC"}});
    auto built = [&blocks](const Groups& header, const char* x) {
        std::string text =
            groups(Groups{{0, "SECTION"}, {2, "HEADER"}} + header + Groups{{0, "ENDSEC"}});
        text += groups(blocks);
        return text + groups({{0, "SECTION"},
                              {2, "ENTITIES"},
                              {0, "INSERT"},
                              {8, "WAND"},
                              {2, "GROSS"},
                              {10, x},
                              {20, "100"},
                              {0, "ENDSEC"},
                              {0, "EOF"}});
    };
    struct Run {
        std::string console, listing;
        long blockScratch;
    };
    auto run = [](const std::string& drawing) {
        TempDir dir, scratch;
        writeFile(dir.file("PLAN.DXF"), drawing);
        writeFile(dir.file("PLAN.INS"), std::string(kSettings) + "A GROSS\n");
        scratchFolder = scratch.path;
        scratchCount = 0;
        dxftzp::RunHooks hooks;
        hooks.files.createScratch = namedScratch;
        RunResult r = runIn(dir.path, {"PLAN", "-t"}, hooks);
        // Zeroed because the result of stat is not tested: a missing file gives size 0, which the
        // check for more than 0 finds.
        struct stat st {};
        stat(scratch.file("scratch3").c_str(), &st);  // after the line, arc and vertex files
        return Run{r.console, readFile(dir.file("PLAN.TZP")), static_cast<long>(st.st_size)};
    };
    // Read once: the header encloses the placed lines.  Read three times: it does not.
    Run once = run(built(extents("0", "0", "400", "400"), "300"));
    // The placed lines reach x 302 and y 199.25, inside 400 but outside 100.
    Run thrice = run(built(extents("0", "0", "100", "100"), "300"));
    EXPECT_EQ(once.console.find(kWidened), std::string::npos);
    EXPECT_NE(thrice.console.find(kWidened), std::string::npos);
    EXPECT_EQ(thrice.console.find("Lese BLOCKS"), thrice.console.rfind("Lese BLOCKS"));
    EXPECT_GT(once.blockScratch, 0);
    // Equal sizes show that the later readings add no second copy of the block definitions.
    EXPECT_EQ(thrice.blockScratch, once.blockScratch);
    // The replayed block must give what plain lines at the moved places give, under the same
    // header and thus the same extents.
    EXPECT_EQ(thrice.listing,
              convert(withHeader(extents("0", "0", "100", "100"), reference)).listing);
}

TEST(Extents, ADrawingFromAPipeCanBeMappedTwice) {
    TempDir dir;
    // Without extents in the header the drawing has to be gone through twice, and a pipe hands out
    // its bytes only once.
    std::string drawing = withHeader({}, line("10", "20", "30", "40"));
    writeFile(dir.file("SOURCE"), drawing);
    writeFile(dir.file("PLAN.INS"), kSettings);
    ASSERT_EQ(mkfifo(dir.file("PLAN.DXF").c_str(), 0600), 0);
    // cat runs in the background because opening a pipe for writing waits for a reader; in the
    // foreground it would block before the program starts.
    std::string command = "cd '" + dir.path + "' && (cat SOURCE > PLAN.DXF &) && '" +
                          std::string(DXF_TZP_BINARY) + "' PLAN -t > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string fromPipe = readFile(dir.file("PLAN.TZP"));
    EXPECT_EQ(fromPipe, convert(drawing).listing);
}

}  // namespace
