// The loss report goes to standard error alone: standard output, the files
// and the exit code are those of a run without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;
using Groups = std::vector<std::pair<int, std::string>>;

// With a typo: the report names its line.
const char* const kSettings = "E 001 001 001 WAND\nP 000\nE 001 001 OO1 TUER\n";

// A drawing with something of every kind of loss and something that transfers.
std::string lossyDrawing() {
    return drawingWithEntities(Groups{
        {0, "LINE"},  {8, "WAND"}, {10, "10"}, {20, "10"},    {11, "20"},  {21, "20"},  {0, "LINE"},
        {8, "NEU"},   {10, "10"},  {20, "10"}, {11, "20"},    {21, "30"},  {0, "TEXT"}, {8, "WAND"},
        {0, "POINT"}, {10, "1"},   {20, "1"},  {0, "CIRCLE"}, {8, "WAND"}, {10, "5"},   {20, "5"},
        {40, "1"},    {210, "1"},  {230, "0"}, {0, "INSERT"}, {2, "BAUM"}, {10, "3"},   {20, "3"},
    });
}

TEST(ReportStream, OutputAndFilesAreTheSameWithAndWithoutIt) {
    for (const char* option : {"", "-t"}) {
        std::vector<std::string> args{"PLAN"};
        if (*option != '\0') args.push_back(option);
        TempDir captured, discarded;
        for (const TempDir* d : {&captured, &discarded}) {
            writeFile(d->file("PLAN.DXF"), lossyDrawing());
            writeFile(d->file("PLAN.INS"), kSettings);
        }
        RunResult withReport = runIn(captured.path, args);
        dxftzp::RunHooks hooks;
        hooks.errors = std::fopen("/dev/null", "w");
        ASSERT_NE(hooks.errors, nullptr);
        RunResult without = runIn(discarded.path, args, hooks);
        std::fclose(hooks.errors);
        EXPECT_NE(withReport.errors.find("\n  Zeile 3: E 001 001 OO1 TUER\n"), std::string::npos)
            << option;
        EXPECT_EQ(withReport.exitCode, 0) << option;
        EXPECT_EQ(without.exitCode, 0) << option;
        EXPECT_EQ(withReport.console, without.console) << option;
        EXPECT_EQ(listDir(captured.path), listDir(discarded.path)) << option;
        EXPECT_EQ(readFile(captured.file("PLAN.TZP")), readFile(discarded.file("PLAN.TZP")))
            << option;
    }
}

TEST(ReportStream, TheProgramWritesItToStandardErrorBelowItsOutput) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), lossyDrawing());
    writeFile(dir.file("PLAN.INS"), kSettings);
    RunResult inProcess = runIn(dir.path, {"PLAN"});
    RunResult separate = runBinaryIn(dir.path, "PLAN 2>errors.txt");
    EXPECT_EQ(separate.exitCode, 0);
    EXPECT_EQ(separate.console, inProcess.console) << "standard output";
    EXPECT_EQ(readFile(dir.file("errors.txt")), inProcess.errors);
    // In one file the report begins on a line of its own: the encoded run's
    // output ends without a line end.
    RunResult together = runBinaryIn(dir.path, "PLAN 2>&1");
    EXPECT_EQ(together.console, inProcess.console + "\n" + inProcess.errors);
}

}  // namespace

namespace {

TEST(ReportStream, ATypoInTheSettingsIsNamedAlsoWhenNothingIsLost) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"),
              drawingWithEntities(Groups{{0, "LINE"}, {8, "WAND"}, {10, "1"}, {20, "1"}}));
    writeFile(dir.file("PLAN.INS"), "* Ebenen\nE 001 001 001 WAND\nL STRICH\n");
    RunResult r = runIn(dir.path, {"PLAN", "-t"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errors, "Unvollständige Einträge der Installationsdatei:\n  Zeile 3: L STRICH\n");
    // An update converts nothing and reports nothing.
    EXPECT_EQ(runIn(dir.path, {"PLAN", "-u"}).errors, "");
}

}  // namespace
