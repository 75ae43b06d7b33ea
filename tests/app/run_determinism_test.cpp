// The same project gives the same bytes on every run: run after run in one
// process, with another drawing converted in between, or failing once it is
// read (the state of neither must carry over), in a process of its own, and
// whatever the seed of the point index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::writeFile;

const std::string kSourceDir = DXF_TZP_SOURCE_DIR;

// Another drawing: no header (its extents are determined from the points),
// names the example does not have, and points far from the example's.
const char* const kOtherDrawing =
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\nANDERS\n  6\nPUNKT\n"
    "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nBAUM\n  0\nENDBLK\n"
    "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\nWAND\n 10\n-5000\n 20\n-7000\n 11\n9000\n 21\n3000\n"
    "  0\nLWPOLYLINE\n  8\nFENSTER\n 70\n1\n 10\n-100\n 20\n-100\n 42\n0.5\n 10\n100\n 20\n-100\n"
    " 10\n0\n 20\n200\n  0\nINSERT\n  8\nWAND\n  2\nTUER\n 10\n17\n 20\n4\n"
    "  0\nPOINT\n  8\n0\n 10\n-3\n 20\n8\n  0\nENDSEC\n  0\nEOF\n";

struct Outcome {
    RunResult result;
    std::string written;
};

struct Mode {
    const char* name;
    bool withSettings;
    std::vector<std::string> args;
    const char* written;
};

void putProject(const TempDir& dir, const std::string& drawing, bool withSettings) {
    writeFile(dir.file("PLAN.DXF"), drawing);
    if (withSettings) writeFile(dir.file("PLAN.INS"), readFile(kSourceDir + "/examples/PLAN.INS"));
}

Outcome inProcess(const Mode& mode, const std::string& drawing, dxftzp::RunHooks hooks = {}) {
    TempDir dir;
    putProject(dir, drawing, mode.withSettings);
    RunResult r = testing_support::runIn(dir.path, mode.args, hooks);
    return Outcome{r, readFile(dir.file(mode.written))};
}

Outcome inItsOwnProcess(const Mode& mode, const std::string& drawing) {
    TempDir dir;
    putProject(dir, drawing, mode.withSettings);
    std::string arguments;
    for (const std::string& a : mode.args) arguments += " " + a;
    RunResult r = testing_support::runBinaryIn(dir.path, arguments);
    return Outcome{r, readFile(dir.file(mode.written))};
}

TEST(Determinism, ConvertingTheSameDrawingAgainGivesTheSameBytes) {
    const std::string example = readFile(kSourceDir + "/examples/PLAN.DXF");
    const Mode modes[] = {
        {"encoded file", true, {"PLAN"}, "PLAN.TZP"},
        {"text listing", true, {"PLAN", "-t"}, "PLAN.TZP"},
        {"settings generation", false, {"PLAN"}, "PLAN.INS"},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        Outcome first = inProcess(mode, example);
        ASSERT_EQ(first.result.exitCode, 0);
        ASSERT_FALSE(first.written.empty());
        Outcome other = inProcess(mode, kOtherDrawing);
        ASSERT_EQ(other.result.exitCode, 0);
        ASSERT_NE(other.written, first.written);
        dxftzp::RunHooks fullDisk;
        fullDisk.writeBudget = 0;
        ASSERT_EQ(inProcess(mode, kOtherDrawing, fullDisk).result.exitCode, 2);
        // Each run seeds its point index afresh; any seed gives the same bytes.
        dxftzp::RunHooks seeded;
        seeded.pointIndexSeed = 0xFFFFFFFFFFFFFFFFull;
        for (const Outcome& again : {inProcess(mode, example), inItsOwnProcess(mode, example),
                                     inProcess(mode, example, seeded)}) {
            EXPECT_EQ(again.result.exitCode, 0);
            EXPECT_EQ(again.result.console, first.result.console);
            EXPECT_TRUE(again.written == first.written) << mode.written << " differs";
        }
    }
}

}  // namespace
