// Extents that do not enclose the drawing are determined from its points.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;
using Groups = std::vector<std::pair<int, std::string>>;

// The layer WAND is the one that line() uses, so those lines are converted.
const char* const kSettings = "E 001 001 001 WAND\nP 000\n";
// The search text spans two lines: the notice must come directly before the line about writing the
// TZP file.
const char* const kWidened = "  Zeichnungsgrenzen neu bestimmt\nSchreibe TZP-Datei";

// The HEADER section is written even when `header` is empty, so "no header" means a section
// without extents.
std::string withHeader(const Groups& header, const Groups& entities) {
    Groups g{{0, "SECTION"}, {2, "HEADER"}};
    g.insert(g.end(), header.begin(), header.end());
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    g.insert(g.end(), entities.begin(), entities.end());
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return groups(g);
}

// Coordinates are passed as strings so that values such as 1e+20 reach the drawing exactly as
// spelled.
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

// The option -t makes PLAN.TZP a text listing, which the tests can compare by line. It is read
// before `dir` goes out of scope.
Outcome convert(const std::string& drawing) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), drawing);
    writeFile(dir.file("PLAN.INS"), kSettings);
    RunResult r = runIn(dir.path, {"PLAN", "-t"});
    return Outcome{r.exitCode, r.console, readFile(dir.file("PLAN.TZP"))};
}

struct ExtentsCase {
    const char* purpose;
    std::string drawing;
    bool widened;
    const char* firstPoint;  // the first point line of the listing, CR LF included
};

TEST(Extents, WidenedOnlyWhenTheHeaderDoesNotFit) {
    const Groups inside = line("10", "20", "30", "40");
    // The first point, 10 by 20, shows which extents were used, since its rounding depends on
    // their size: 9.999 with the header's 0 to 100, 10.000 with extents taken from the line
    // itself, and 9.996 once the point at 300 has joined.
    const ExtentsCase cases[] = {
        {"enclosing header: kept", withHeader(extents("0", "0", "100", "100"), inside), false,
         "    0 00 00     20.000      9.999\r\n"},
        {"no header", withHeader({}, inside), true, "    0 00 00     20.000     10.000\r\n"},
        {"placeholder extents",
         withHeader(extents("1e+20", "1e+20", "-1e+20", "-1e+20"), inside), true,
         "    0 00 00     20.000     10.000\r\n"},
        {"only $EXTMIN", withHeader({{9, "$EXTMIN"}, {10, "0"}, {20, "0"}}, inside), true,
         "    0 00 00     20.000     10.000\r\n"},
        {"a point outside: joined with the header",
         withHeader(extents("0", "0", "100", "100"), line("10", "20", "300", "40")), true,
         "    0 00 00     19.997      9.996\r\n"},
        {"a point far beyond the limit takes no part",
         withHeader(extents("0", "0", "100", "100"), line("10", "20", "1e12", "40")), false,
         "    0 00 00     20.000      9.999\r\n"},
    };
    for (const ExtentsCase& c : cases) {
        Outcome o = convert(c.drawing);
        EXPECT_EQ(o.exitCode, 0) << c.purpose;
        EXPECT_EQ(o.console.find(kWidened) != std::string::npos, c.widened) << c.purpose;
        // First and last occurrence coincide, so a second pass over the drawing does not print its
        // section lines again.
        EXPECT_EQ(o.console.find("Lese ENTITIES"), o.console.rfind("Lese ENTITIES"))
            << c.purpose << ": section lines appear once";
        // Skips the heading. "* Punkte" with CR LF takes 10 bytes, so the first point line starts
        // at 10; its own CR LF is found at 43, and 43 + 2 - 10 gives the 35 bytes compared.
        std::size_t first = o.listing.find("\r\n") + 2;
        EXPECT_EQ(o.listing.substr(first, o.listing.find("\r\n", first) + 2 - first), c.firstPoint)
            << c.purpose;
    }
}

// TEXT is not converted, so no point is there to determine extents from. The run still announces
// new extents, succeeds and lists the three headings without entries.
TEST(Extents, NothingMappedKeepsAnEmptyModel) {
    Outcome o = convert(withHeader({}, {{0, "TEXT"}, {8, "WAND"}, {10, "5"}}));
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_NE(o.console.find(kWidened), std::string::npos);
    EXPECT_EQ(o.listing, "* Punkte\r\n* Linien\r\n* Kreisb\x94gen\r\n");
}

TEST(Extents, ADrawingFromAPipeCanBeMappedTwice) {
    TempDir dir;
    std::string drawing = withHeader({}, line("10", "20", "30", "40"));
    writeFile(dir.file("SOURCE"), drawing);
    writeFile(dir.file("PLAN.INS"), kSettings);
    // A named pipe cannot be rewound, yet without extents in the header the drawing has to be gone
    // through twice.
    ASSERT_EQ(mkfifo(dir.file("PLAN.DXF").c_str(), 0600), 0);
    // cat runs in the background because opening a pipe for writing blocks until the program opens
    // it for reading.
    std::string command = "cd '" + dir.path + "' && (cat SOURCE > PLAN.DXF &) && '" +
                          std::string(DXF_TZP_BINARY) + "' PLAN -t > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string fromPipe = readFile(dir.file("PLAN.TZP"));
    // The same drawing from a regular file serves as the reference.
    EXPECT_EQ(fromPipe, convert(drawing).listing);
}

}  // namespace
