// A run in a folder held in memory against the same run on disk: the same
// exit code, the same console bytes and the same files afterwards, byte for
// byte, whether the run converts, generates settings, reads the drawing a
// second time or fails (before writing, or while its file is written).
#include "app/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "io/memory_files.h"
#include "test_support.h"

namespace {

using testing_support::crlf;
using testing_support::readFile;
using testing_support::RunResult;
using Files = std::map<std::string, std::string>;

const std::string kSourceDir = DXF_TZP_SOURCE_DIR;

// What a run leaves behind: exit code, console bytes and the files by name. The map makes the
// comparison independent of the order in which a folder lists its files.
struct Outcome {
    RunResult result;
    Files after;
};

Outcome onDisk(const Files& files, const std::vector<std::string>& args, dxftzp::RunHooks hooks) {
    testing_support::TempDir dir;
    for (const auto& [name, bytes] : files) testing_support::writeFile(dir.file(name), bytes);
    Outcome o{testing_support::runIn(dir.path, args, hooks), {}};
    // The folder is listed after the run instead of looking up known names, so a leftover
    // temporary file counts as a difference as well.
    for (const std::string& name : testing_support::listDir(dir.path))
        o.after[name] = readFile(dir.file(name));
    return o;
}

// `hooks` is a copy: the folder and console set here do not reach the caller, while its write
// budget is carried over.
Outcome inMemory(const Files& files, const std::vector<std::string>& args, dxftzp::RunHooks hooks) {
    dxftzp::MemoryFolder folder;
    folder.files = files;
    hooks.files = dxftzp::memoryFiles(folder);
    // The console is a real temporary file, since the hook takes a FILE*; its bytes are read back
    // after the run.
    std::FILE* console = std::tmpfile();
    hooks.console = console;
    std::vector<const char*> argv{"dxf-tzp"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    int code = dxftzp::runDxfTzp(static_cast<int>(argv.size()), argv.data(), hooks);
    std::string text;
    // The stream was written to, and C requires a repositioning before it may be read.
    std::rewind(console);
    // `c` is an int so that a byte 0xFF stays distinct from EOF.
    for (int c; (c = std::fgetc(console)) != EOF;) text += static_cast<char>(c);
    std::fclose(console);
    EXPECT_EQ(folder.openStreams, 0) << "a stream of the folder stayed open";
    return Outcome{{code, text}, folder.files};
}

struct Case {
    const char* name;
    Files files;
    std::vector<std::string> args;
    int exitCode;
    // SIZE_MAX sets no practical limit; the cases with 100 make the writing of the output fail.
    std::size_t writeBudget = SIZE_MAX;
    const char* shows = "";  // on the console, to show the path the run took
};

// The table fixes the exit code of the disk run, and the memory run is then measured against the
// disk run. A new case therefore needs no expected console text or files, only its input and exit
// code.
TEST(RunInMemory, SameExitCodeConsoleAndFilesAsOnDisk) {
    const std::string drawing = readFile(kSourceDir + "/examples/PLAN.DXF");
    const std::string settings = readFile(kSourceDir + "/examples/PLAN.INS");
    const std::string earlier = "earlier PLAN.TZP\r\n";
    // A line beyond the header's extents: the drawing is read twice more.
    const std::string outside = crlf(testing_support::drawingWithEntities(
        {{0, "LINE"}, {8, "WAND"}, {10, "10"}, {20, "10"}, {11, "250"}, {21, "90"}}));
    // The two cases with a budget of 100 both end with code 2 but differ in what they write: with
    // settings present it is the encoded file, without them the generated PLAN.INS. Their `shows`
    // texts tell the two paths apart.
    const Case cases[] = {
        {"settings generation", {{"PLAN.DXF", drawing}}, {"PLAN"}, 0},
        {"conversion over an earlier file",
         {{"PLAN.DXF", drawing}, {"PLAN.INS", settings}, {"PLAN.TZP", earlier}},
         {"PLAN"},
         0},
        {"text listing", {{"PLAN.DXF", drawing}, {"PLAN.INS", settings}}, {"PLAN", "-t"}, 0},
        {"drawing read again with widened extents",
         {{"PLAN.DXF", outside}, {"PLAN.INS", "E 001 001 001 WAND\r\n"}},
         {"PLAN"},
         0,
         SIZE_MAX,
         "Zeichnungsgrenzen neu bestimmt"},
        {"no drawing", {{"PLAN.INS", settings}}, {"PLAN"}, 1},
        {"a settings value above its maximum",
         {{"PLAN.DXF", drawing}, {"PLAN.INS", "E 100 001 001 WAND\r\n"}, {"PLAN.TZP", earlier}},
         {"PLAN"},
         4},
        {"encoded file that does not fit",
         {{"PLAN.DXF", drawing}, {"PLAN.INS", settings}, {"PLAN.TZP", earlier}},
         {"PLAN"},
         2,
         100,
         "Dateigr"},
        {"settings file that does not fit",
         {{"PLAN.DXF", drawing}},
         {"PLAN"},
         2,
         100,
         "Schreibe Installationsdatei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dxftzp::RunHooks hooks;
        hooks.writeBudget = c.writeBudget;
        Outcome disk = onDisk(c.files, c.args, hooks);
        Outcome memory = inMemory(c.files, c.args, hooks);
        EXPECT_EQ(disk.result.exitCode, c.exitCode);
        EXPECT_EQ(memory.result.exitCode, disk.result.exitCode);
        EXPECT_EQ(memory.result.console, disk.result.console);
        EXPECT_NE(disk.result.console.find(c.shows), std::string::npos) << disk.result.console;
        // Compared inside EXPECT_TRUE, so a failure prints the short message and not the contents
        // of whole files.
        EXPECT_TRUE(memory.after == disk.after) << "the files differ";
        // A failed run must leave the input as it was, including an earlier PLAN.TZP, and add
        // nothing. Checking the memory side is enough, as the line above ties it to the disk.
        if (c.exitCode != 0) {
            EXPECT_TRUE(memory.after == c.files) << "a failed run changed files";
        }
    }
}

}  // namespace
