// Runs that meet a fault: a full disk, a folder the user may not write, no
// scratch files, files that are no drawing or only part of one (in the text
// and in the binary form), values the encoded file cannot hold, and tables
// filled beyond their capacity.  Each run must end with its
// message (or with none, where the input is merely useless), and a run that
// ends with a message must leave the folder exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "dxf/binary_drawing.h"
#include "test_support.h"
#include "tzp/tzp_file.h"

namespace {

using testing_support::crlf;
using testing_support::listDir;
using testing_support::readFile;
using testing_support::runIn;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::writeFile;

const std::string kSourceDir = DXF_TZP_SOURCE_DIR;

std::string exampleDrawing() {
    return readFile(kSourceDir + "/examples/PLAN.DXF");
}
std::string exampleSettings() {
    return readFile(kSourceDir + "/examples/PLAN.INS");
}

const std::string kCannotWriteTzp =
    "Kann Datei PLAN.TZP nicht zum Schreiben \xF6"
    "ffnen!\n";
const std::string kCannotWriteIns =
    "Kann Datei PLAN.INS nicht zum Schreiben \xF6"
    "ffnen!\n";
const std::string kNoScratch =
    "Kann tempor\xE4re Dateien nicht \xF6"
    "ffnen!\n";
// A TZP file of an earlier run, which a failed run must leave alone.
const std::string kEarlierTzp = "earlier PLAN.TZP\r\n";

using Files = std::map<std::string, std::string>;

void putFiles(const TempDir& dir, const Files& files) {
    for (const auto& [name, bytes] : files) writeFile(dir.file(name), bytes);
}

// Every file of the folder with its bytes: what a failed run must not change.
Files snapshot(const TempDir& dir) {
    Files files;
    for (const std::string& name : listDir(dir.path)) files[name] = readFile(dir.file(name));
    return files;
}

std::vector<std::string> namesOf(const Files& files) {
    std::vector<std::string> names;
    for (const auto& entry : files) names.push_back(entry.first);
    return names;
}

// The folder holds exactly these files with these bytes.  (Compared file by
// file, so that a failure names the file instead of printing every byte.)
void expectFolder(const TempDir& dir, const Files& expected) {
    Files now = snapshot(dir);
    EXPECT_EQ(namesOf(now), namesOf(expected));
    for (const auto& [name, bytes] : expected)
        EXPECT_TRUE(now.count(name) != 0 && now[name] == bytes) << name << " differs";
}

// The run of these files in a folder of their own, for what a sound run prints and writes.
struct Reference {
    RunResult result;
    Files after;
};
Reference referenceRun(const Files& files, const std::vector<std::string>& args) {
    TempDir dir;
    putFiles(dir, files);
    Reference r{runIn(dir.path, args), {}};
    r.after = snapshot(dir);
    return r;
}

// ---- a full disk -----------------------------------------------------------

struct FullDiskCase {
    const char* name;
    Files files;
    std::vector<std::string> args;
    const char* written;  // the file the run writes
    std::string message;  // printed once the file is written completely
};

TEST(FullDisk, WrittenFileThatDoesNotFitLeavesTheFolderAsItWas) {
    const FullDiskCase cases[] = {
        {"encoded file",
         {{"PLAN.DXF", exampleDrawing()},
          {"PLAN.INS", exampleSettings()},
          {"PLAN.TZP", kEarlierTzp}},
         {"PLAN"},
         "PLAN.TZP",
         kCannotWriteTzp},
        {"text listing",
         {{"PLAN.DXF", exampleDrawing()},
          {"PLAN.INS", exampleSettings()},
          {"PLAN.TZP", kEarlierTzp}},
         {"PLAN", "-t"},
         "PLAN.TZP",
         kCannotWriteTzp},
        {"settings file", {{"PLAN.DXF", exampleDrawing()}}, {"PLAN"}, "PLAN.INS", kCannotWriteIns},
        {"updated settings file",
         {{"PLAN.DXF", exampleDrawing()}, {"PLAN.INS", "* earlier\r\nE 001 001 001 WAND\r\n"}},
         {"PLAN", "-u"},
         "PLAN.INS",
         kCannotWriteIns},
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reference full = referenceRun(c.files, c.args);
        ASSERT_EQ(full.result.exitCode, 0);
        const std::size_t size = full.after.at(c.written).size();
        ASSERT_GT(size, 2u);
        for (std::size_t budget : {std::size_t{0}, size / 2, size - 1}) {
            SCOPED_TRACE("budget " + std::to_string(budget) + " of " + std::to_string(size));
            TempDir dir;
            putFiles(dir, c.files);
            Files before = snapshot(dir);
            dxftzp::RunHooks hooks;
            hooks.writeBudget = budget;
            RunResult r = runIn(dir.path, c.args, hooks);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.console, full.result.console + c.message);
            expectFolder(dir, before);
        }
        // Exactly enough room: the file is written whole.
        TempDir dir;
        putFiles(dir, c.files);
        dxftzp::RunHooks hooks;
        hooks.writeBudget = size;
        RunResult r = runIn(dir.path, c.args, hooks);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.console, full.result.console);
        expectFolder(dir, full.after);
    }
}

// ---- a value the encoded file cannot hold ------------------------------------

// An arc after `lines` line records: a block of one LINE placed by an INSERT
// as an array of `columns` by `rows`, then an ARC.  The arc record refers to
// line record `lines` by a triple: from 2 160 000 to 2 169 999 its first byte
// is 0x0A, which would reach the disk as a line break, and from 2 560 000 on
// the first byte would wrap.
std::string arcAfterLines(uint32_t columns, uint32_t rows) {
    return testing_support::drawingWithBlocks(
        {{0, "BLOCK"},
         {8, "0"},
         {2, "STRICH"},
         {70, "0"},
         {10, "0"},
         {20, "0"},
         {0, "LINE"},
         {8, "0"},
         {10, "10"},
         {20, "10"},
         {11, "20"},
         {21, "20"},
         {0, "ENDBLK"}},
        {{0, "INSERT"},
         {8, "WAND"},
         {2, "STRICH"},
         {10, "0"},
         {20, "0"},
         {70, std::to_string(columns)},
         {71, std::to_string(rows)},
         {0, "ARC"},
         {8, "WAND"},
         {10, "50"},
         {20, "50"},
         {40, "10"},
         {50, "0"},
         {51, "90"}});
}

// The encoded file cannot hold the arc on line record 2 560 000: the run ends
// with its message after the statistics, and the earlier file stays.  (The
// boundaries of the triple are the encoded writer's tests.)
TEST(UnstorableValue, AnArcAfterTooManyLinesFailsTheEncodedFile) {
    const std::string tooMany = "Zu viele Linien vor einem Bogen, maximal 2559999!\n";
    Files files = {{"PLAN.DXF", crlf(arcAfterLines(1600, 1600))},
                   {"PLAN.INS", "E 001 001 001 WAND\r\nA STRICH\r\n"},
                   {"PLAN.TZP", kEarlierTzp}};
    TempDir dir;
    putFiles(dir, files);
    RunResult r = runIn(dir.path, {"PLAN"});
    EXPECT_EQ(r.exitCode, 12);
    ASSERT_GE(r.console.size(), tooMany.size());
    EXPECT_EQ(r.console.substr(r.console.size() - tooMany.size()), tooMany);
    EXPECT_NE(r.console.find("  Linien: 2560000\n  B\x94gen : 1\nDateigr"), std::string::npos)
        << "reported after the statistics";
    expectFolder(dir, files);
}

// ---- a folder the user may not write -----------------------------------------

bool commandAvailable(const char* name) {
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs the built program in `dir` as the unprivileged user 65534.
RunResult runAsNobody(const std::string& dir, const std::string& arguments) {
    std::string command = "cd '" + dir +
                          "' && setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                          std::string(DXF_TZP_BINARY) + "' " + arguments + " </dev/null";
    return testing_support::runCommand(command);
}

struct NoWriteCase {
    const char* name;
    Files files;
    mode_t folderMode;
    const char* readOnlyFile;  // made read-only for everyone, or null
    std::string console;
};

TEST(NoWritePermission, TargetThatCannotBeWrittenGivesMessage2) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    if (!commandAvailable("setpriv")) GTEST_SKIP() << "setpriv is not installed";
    {
        TempDir probe;
        chmod(probe.path.c_str(), 0755);
        if (runAsNobody(probe.path, "").exitCode != 0)
            GTEST_SKIP() << "user 65534 cannot run " << DXF_TZP_BINARY;
    }
    const NoWriteCase cases[] = {
        {"settings generation in a read-only folder",
         {{"PLAN.DXF", exampleDrawing()}},
         0555,
         nullptr,
         "\n" + kCannotWriteIns},
        {"conversion in a read-only folder",
         {{"PLAN.DXF", exampleDrawing()}, {"PLAN.INS", exampleSettings()}},
         0555,
         nullptr,
         "\n" + kCannotWriteTzp},
        {"conversion over a read-only PLAN.TZP",
         {{"PLAN.DXF", exampleDrawing()},
          {"PLAN.INS", exampleSettings()},
          {"PLAN.TZP", kEarlierTzp}},
         0777,
         "PLAN.TZP",
         "\n" + kCannotWriteTzp},
    };
    for (const NoWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        putFiles(dir, c.files);
        if (c.readOnlyFile != nullptr) chmod(dir.file(c.readOnlyFile).c_str(), 0444);
        chmod(dir.path.c_str(), c.folderMode);
        Files before = snapshot(dir);
        RunResult r = runAsNobody(dir.path, "PLAN");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.console, c.console);
        expectFolder(dir, before);
    }
}

// ---- a settings file that cannot be read -------------------------------------

// The real files, but every settings file, whatever the case of its name, refuses to open.
std::FILE* settingsUnreadable(void*, const std::string& name) {
    std::string extension = name.size() < 4 ? name : name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == ".INS") return nullptr;
    dxftzp::FileLayer real = dxftzp::realFiles();
    return real.openForReading(real.context, name);
}

const std::string kCannotReadIns =
    "\nKann Datei PLAN.INS nicht zum Lesen \xF6"
    "ffnen!\n";

TEST(UnreadableSettings, ASettingsFileThatCannotBeReadIsNeverReplaced) {
    // It holds the user's settings: no generation over it, in no mode.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* settingsName;
    };
    const Case cases[] = {
        {"conversion", {"PLAN"}, "PLAN.INS"},
        {"listing", {"PLAN", "-t"}, "PLAN.INS"},
        {"update", {"PLAN", "-u"}, "PLAN.INS"},
        {"found in another case", {"PLAN"}, "plan.ins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        putFiles(dir, {{"PLAN.DXF", exampleDrawing()},
                       {c.settingsName, exampleSettings()},
                       {"PLAN.TZP", kEarlierTzp}});
        Files before = snapshot(dir);
        dxftzp::RunHooks hooks;
        hooks.files.openForReading = settingsUnreadable;
        RunResult r = runIn(dir.path, c.args, hooks);
        EXPECT_EQ(r.exitCode, 1);
        std::string expected = kCannotReadIns;
        expected.replace(expected.find("PLAN.INS"), 8, c.settingsName);
        EXPECT_EQ(r.console, expected);
        expectFolder(dir, before);
    }
    // Without a settings file the same layer lets generation go on as before.
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), exampleDrawing());
    dxftzp::RunHooks hooks;
    hooks.files.openForReading = settingsUnreadable;
    EXPECT_EQ(runIn(dir.path, {"PLAN"}, hooks).exitCode, 0);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS"}));
}

TEST(UnreadableSettings, ASettingsFileWithoutReadPermission) {
    TempDir dir;
    putFiles(dir, {{"PLAN.DXF", exampleDrawing()}, {"PLAN.INS", exampleSettings()}});
    ASSERT_EQ(chmod(dir.file("PLAN.INS").c_str(), 0), 0);
    RunResult r;
    if (geteuid() != 0) {
        r = runIn(dir.path, {"PLAN"});
    } else {
        // root reads every file: the program runs as another user.
        if (!commandAvailable("setpriv")) GTEST_SKIP() << "setpriv is not installed";
        chmod(dir.path.c_str(), 0777);
        TempDir probe;
        chmod(probe.path.c_str(), 0755);
        if (runAsNobody(probe.path, "").exitCode != 0)
            GTEST_SKIP() << "user 65534 cannot run " << DXF_TZP_BINARY;
        r = runAsNobody(dir.path, "PLAN");
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console, kCannotReadIns);
    chmod(dir.file("PLAN.INS").c_str(), 0644);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS"}));
    EXPECT_EQ(readFile(dir.file("PLAN.INS")), exampleSettings());
}

// ---- scratch files ---------------------------------------------------------

std::FILE* noScratch(void*) {
    return nullptr;
}

int scratchFilesCreated = 0;
std::FILE* onlyOneScratch(void*) {
    return scratchFilesCreated++ == 0 ? std::tmpfile() : nullptr;
}

// A scratch file on a full disk: created, but every write fails.
std::FILE* scratchOnFullDisk(void*) {
    return std::fopen("/dev/full", "w+");
}

// The third scratch file, which holds the vertices of a long lightweight
// polyline, on a full disk.
std::FILE* spillOnFullDisk(void*) {
    return scratchFilesCreated++ < 2 ? std::tmpfile() : std::fopen("/dev/full", "w+");
}

// A drawing with a lightweight polyline of more vertices than are held in memory.
std::string longLightweightPolyline() {
    std::vector<std::pair<int, std::string>> g{{0, "LWPOLYLINE"}, {8, "WAND"}, {70, "1"}};
    for (int i = 0; i < 10000; ++i) {
        g.push_back({10, std::to_string(i % 100)});
        g.push_back({20, std::to_string(i / 100)});
    }
    return testing_support::drawingWithEntities(g);
}

// A drawing with a SPLINE of more control points and knots than are held in memory.
std::string longControlSpline() {
    const int n = 20000;
    std::vector<std::pair<int, std::string>> g{{0, "SPLINE"}, {8, "WAND"}, {70, "8"}, {71, "1"}};
    for (int i = 0; i < n + 2; ++i)
        g.push_back({40, std::to_string(std::min(std::max(i - 1, 0), n - 1))});
    for (int i = 0; i < n; ++i) {
        g.push_back({10, std::to_string(i % 100)});
        g.push_back({20, std::to_string(i / 200)});
    }
    return testing_support::drawingWithEntities(g);
}

enum class ScratchFailure {
    AtTheStart,          // the message comes at once
    AtTheEnd,            // after the output, whose statistics are those of a sound run
    AtTheEndWithLosses,  // after the output, which lacks what the file lost
};

struct ScratchCase {
    const char* name;
    std::FILE* (*createScratch)(void*);
    ScratchFailure failure;
    std::string drawing;
};

// The console of a run up to its statistics.
std::string upToTheStatistics(const std::string& console) {
    return console.substr(0, console.find("  Punkte:"));
}

TEST(ScratchFiles, ScratchFileThatCannotBeUsedGivesMessage7) {
    const ScratchCase cases[] = {
        {"none can be created", noScratch, ScratchFailure::AtTheStart, exampleDrawing()},
        {"the second cannot be created", onlyOneScratch, ScratchFailure::AtTheStart,
         exampleDrawing()},
        {"writes fail", scratchOnFullDisk, ScratchFailure::AtTheEnd, exampleDrawing()},
        {"the vertices of a long lightweight polyline cannot be written", spillOnFullDisk,
         ScratchFailure::AtTheEndWithLosses, longLightweightPolyline()},
        {"the control points of a long SPLINE cannot be written", spillOnFullDisk,
         ScratchFailure::AtTheEndWithLosses, longControlSpline()},
    };
    for (const ScratchCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.createScratch != noScratch && c.createScratch != onlyOneScratch &&
            access("/dev/full", W_OK) != 0)
            continue;
        const Files files{
            {"PLAN.DXF", c.drawing}, {"PLAN.INS", exampleSettings()}, {"PLAN.TZP", kEarlierTzp}};
        Reference full = referenceRun(files, {"PLAN"});
        ASSERT_EQ(full.result.exitCode, 0);
        scratchFilesCreated = 0;
        TempDir dir;
        putFiles(dir, files);
        dxftzp::RunHooks hooks;
        hooks.files.createScratch = c.createScratch;
        RunResult r = runIn(dir.path, {"PLAN"}, hooks);
        EXPECT_EQ(r.exitCode, 7);
        switch (c.failure) {
            case ScratchFailure::AtTheStart:
                EXPECT_EQ(r.console, "\n" + kNoScratch);
                break;
            case ScratchFailure::AtTheEnd:
                EXPECT_EQ(r.console, full.result.console + kNoScratch);
                break;
            case ScratchFailure::AtTheEndWithLosses:
                EXPECT_EQ(upToTheStatistics(r.console), upToTheStatistics(full.result.console));
                EXPECT_EQ(r.console.substr(r.console.find("kb")), "kb" + kNoScratch);
                break;
        }
        expectFolder(dir, files);
    }
    // An update keeps the bytes of the settings file it reads in a scratch file.
    Files incomplete{{"PLAN.DXF", exampleDrawing()}, {"PLAN.INS", "E 001 001 001 WAND\r\n"}};
    TempDir dir;
    putFiles(dir, incomplete);
    dxftzp::RunHooks hooks;
    hooks.files.createScratch = noScratch;
    RunResult r = runIn(dir.path, {"PLAN", "-u"}, hooks);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.console, "\nLese Installationsdatei PLAN.INS\n" + kNoScratch);
    expectFolder(dir, incomplete);
}

std::FILE* onlyThreeScratch(void*) {
    return scratchFilesCreated++ < 3 ? std::tmpfile() : nullptr;
}

// Settings that ask for the geometry of a block need a scratch file beyond
// the three of every conversion, created after the settings are read; other
// settings do not.
TEST(ScratchFiles, KeptBlocksNeedAThirdScratchFile) {
    const std::string withGeometry = exampleSettings() + "A TUER\r\n";
    for (const std::string& settings : {exampleSettings(), withGeometry}) {
        bool needsThird = settings == withGeometry;
        SCOPED_TRACE(needsThird ? "with an A record" : "without A records");
        const Files files{
            {"PLAN.DXF", exampleDrawing()}, {"PLAN.INS", settings}, {"PLAN.TZP", kEarlierTzp}};
        scratchFilesCreated = 0;
        TempDir dir;
        putFiles(dir, files);
        dxftzp::RunHooks hooks;
        hooks.files.createScratch = onlyThreeScratch;
        RunResult r = runIn(dir.path, {"PLAN"}, hooks);
        if (needsThird) {
            EXPECT_EQ(r.exitCode, 7);
            EXPECT_EQ(r.console, "\nLese Installationsdatei PLAN.INS\n" + kNoScratch);
            expectFolder(dir, files);
        } else {
            EXPECT_EQ(r.exitCode, 0);
        }
    }
}

// ---- memory ----------------------------------------------------------------

std::FILE* scratchWithoutMemory(void*) {
    throw std::bad_alloc();
}

// Memory that runs out anywhere in the run ends it with message 5, and the
// run leaves the folder as it was.
TEST(NoMemory, MemoryThatRunsOutGivesMessage5) {
    const Files files{
        {"PLAN.DXF", exampleDrawing()}, {"PLAN.INS", exampleSettings()}, {"PLAN.TZP", kEarlierTzp}};
    TempDir dir;
    putFiles(dir, files);
    dxftzp::RunHooks hooks;
    hooks.files.createScratch = scratchWithoutMemory;
    RunResult r = runIn(dir.path, {"PLAN"}, hooks);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.console, "\nFehler bei der Speicherzuweisung\n");
    expectFolder(dir, files);
}

// ---- files that are no drawing, or only part of one ---------------------------

// Bytes of every value but 0x1A, so that the whole file is read: NULs, CRs,
// lone LFs and lines far beyond 254 characters.
std::string randomBytes() {
    std::mt19937 generator(20260101);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    while (bytes.size() < 200000) {
        int b = byte(generator);
        if (b != 0x1A) bytes += static_cast<char>(b);
    }
    return bytes;
}

// The example with LF line ends, so that positions are simple.
std::string exampleWithLf() {
    std::string drawing;
    for (char c : exampleDrawing())
        if (c != '\r') drawing += c;
    return drawing;
}

struct Mode {
    const char* name;
    Files files;  // the project besides its drawing
    std::vector<std::string> args;
};

// Every mode of a run, each with the files a run must leave as they are.
std::vector<Mode> everyMode() {
    Files settings{{"PLAN.INS", exampleSettings()}, {"PLAN.TZP", kEarlierTzp}};
    return {
        {"settings generation", {}, {"PLAN"}},
        {"conversion", settings, {"PLAN"}},
        {"text listing", settings, {"PLAN", "-t"}},
        {"update", {{"PLAN.INS", exampleSettings()}}, {"PLAN", "-u"}},
    };
}

// A run on `drawing` in every mode ends with `message` (the last line of the
// console) and exit code `exitCode`, after the drawing is read and before
// anything is written: the folder stays as it was.
void expectRefused(const std::string& drawing, int exitCode, const std::string& message) {
    for (const Mode& mode : everyMode()) {
        SCOPED_TRACE(mode.name);
        Files files = mode.files;
        files["PLAN.DXF"] = drawing;
        TempDir dir;
        putFiles(dir, files);
        RunResult r = runIn(dir.path, mode.args);
        EXPECT_EQ(r.exitCode, exitCode);
        EXPECT_NE(r.console.find("Lese DXF-Datei PLAN.DXF\n"), std::string::npos);
        ASSERT_GE(r.console.size(), message.size());
        EXPECT_EQ(r.console.substr(r.console.size() - message.size()), message);
        EXPECT_EQ(r.console.find("Schreibe"), std::string::npos);
        expectFolder(dir, files);
    }
}

TEST(UnreadableDrawing, AFileWithoutSectionsIsNoDrawing) {
    const std::string message =
        "Datei PLAN.DXF enth\xE4"
        "lt keine DXF-Zeichnung!\n";
    const std::pair<const char*, std::string> drawings[] = {
        {"an empty file", ""},
        {"random bytes", randomBytes()},
        {"a document of another kind", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"},
        {"sections in lower case", "  0\nsection\n  2\nENTITIES\n  0\nendsec\n  0\neof\n"},
        {"SECTION under another group code", "  2\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n"},
        {"a binary drawing of no pairs", std::string("AutoCAD Binary DXF\r\n\x1A\x00", 22)},
    };
    for (const auto& [name, bytes] : drawings) {
        SCOPED_TRACE(name);
        expectRefused(bytes, 10, message);
    }
}

// A drawing cut off inside a section (an interrupted copy) names that
// section, whatever kind it is and wherever the cut lies.
TEST(TruncatedDrawing, ACutInsideASectionNamesIt) {
    const std::string drawing = exampleWithLf();
    auto cutInside = [&drawing](const std::string& section, std::size_t further) {
        std::size_t at = drawing.find("  2\n" + section + "\n");
        return drawing.substr(0, at + 5 + section.size() + further);
    };
    const std::string line = "  0\nLINE\n  8\nWAND\n 10\n700.0\n 20\n0.0\n";
    const std::size_t lineAt = drawing.find(line);
    const std::string crlfDrawing = crlf(drawing.substr(0, lineAt + 20));
    const std::string withoutEof = drawing.substr(0, drawing.rfind("  0\nEOF\n"));
    const struct {
        const char* purpose;
        std::string bytes;
        const char* section;
    } cuts[] = {
        {"in the header", cutInside("HEADER", 40), "HEADER"},
        {"in the tables", cutInside("TABLES", 200), "TABLES"},
        {"in the blocks", cutInside("BLOCKS", 30), "BLOCKS"},
        {"right after the name of the entities", cutInside("ENTITIES", 0), "ENTITIES"},
        {"inside an entity's name", drawing.substr(0, lineAt + 15), "ENTITIES"},
        {"inside a number", drawing.substr(0, lineAt + 25), "ENTITIES"},
        {"between CR and LF", crlfDrawing.substr(0, crlfDrawing.size() - 1), "ENTITIES"},
        {"in a section the converter does not read",
         withoutEof + "  0\nSECTION\n  2\n  OBJECTS \n  0\nDICTIONARY\n", "OBJECTS"},
        {"a name of more than 31 characters, cut",
         withoutEof + "  0\nSECTION\n  2\nA23456789B123456789C123456789D123456789\n",
         "A23456789B123456789C123456789D1"},
        {"right after SECTION: no name", withoutEof + "  0\nSECTION\n", ""},
        {"a SECTION inside the entities", drawing.substr(0, lineAt) + "  0\nSECTION\n  2\nX\n",
         "X"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.purpose);
        expectRefused(c.bytes, 11,
                      std::string("Datei PLAN.DXF ist unvollst\xE4ndig: Abschnitt ") + c.section +
                          " endet nicht!\n");
    }
}

// A drawing whose last section is closed reads as before without its EOF,
// and so does one whose last SECTION is closed by ENDSEC inside another's
// contents.
TEST(TruncatedDrawing, AClosedLastSectionWithoutEofReadsAsBefore) {
    const std::string drawing = exampleWithLf();
    const std::string withoutEof = drawing.substr(0, drawing.rfind("  0\nEOF\n"));
    for (const Mode& mode : everyMode()) {
        SCOPED_TRACE(mode.name);
        Files whole = mode.files, cut = mode.files;
        whole["PLAN.DXF"] = drawing;
        cut["PLAN.DXF"] = withoutEof;
        Reference expected = referenceRun(whole, mode.args);
        Reference got = referenceRun(cut, mode.args);
        EXPECT_EQ(got.result.exitCode, expected.result.exitCode);
        std::string lines = expected.result.console;
        lines.erase(lines.find("  Lese EOF\n"), 11);
        EXPECT_EQ(got.result.console, lines);
        for (const auto& [file, content] : expected.after) {
            if (file == "PLAN.DXF") continue;
            EXPECT_TRUE(got.after[file] == content) << file << " differs";
        }
    }
}

// ---- binary drawings -----------------------------------------------------------

const std::vector<std::vector<std::string>> kEveryMode = {{"PLAN"}, {"PLAN", "-t"}, {"PLAN", "-u"}};

// A project of this drawing: with the example's settings file, or without
// one, for settings generation.
Files projectFor(const std::string& drawing, bool generating) {
    Files files{{"PLAN.DXF", drawing}};
    if (!generating) files["PLAN.INS"] = exampleSettings();
    return files;
}

TEST(BinaryDrawing, ReadsAsItsTextFormInEveryMode) {
    for (bool wide : {true, false}) {
        std::string binary = testing_support::binaryTwinOf(exampleDrawing(), wide).bytes;
        for (bool generating : {true, false}) {
            for (const auto& args : kEveryMode) {
                if (generating && args.size() > 1) continue;
                SCOPED_TRACE((wide ? "two-byte codes, " : "one-byte codes, ") + args.back() +
                             (generating ? " (generation)" : ""));
                Reference text = referenceRun(projectFor(exampleDrawing(), generating), args);
                Reference got = referenceRun(projectFor(binary, generating), args);
                EXPECT_EQ(got.result.exitCode, text.result.exitCode);
                EXPECT_EQ(got.result.console, text.result.console);
                EXPECT_EQ(got.result.errors, text.result.errors);
                text.after.erase("PLAN.DXF");
                got.after.erase("PLAN.DXF");
                EXPECT_TRUE(got.after == text.after) << "the files differ";
            }
        }
    }
}

// A binary drawing cut anywhere (every seventh byte, to keep the sanitizer
// build quick; the group reader's own test cuts at every byte) converts as
// its text form cut after the last group that lies whole before the cut.
TEST(BinaryDrawing, ACutAnywhereReadsAsTheTextCutAfterTheLastWholeGroup) {
    std::string text;  // LF line ends, so that the text's pairs end where the twin says
    for (char c : exampleDrawing())
        if (c != '\r') text += c;
    testing_support::BinaryTwin twin = testing_support::binaryTwinOf(text, true);
    const Files settings{{"PLAN.INS", exampleSettings()}};
    std::size_t pairs = 0;  // the pairs that lie whole before the cut
    for (std::size_t cut = dxftzp::kSentinelBytes; cut < twin.bytes.size(); cut += 7) {
        while (pairs < twin.binaryEnds.size() && twin.binaryEnds[pairs] <= cut) ++pairs;
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Files textCut = settings, binaryCut = settings;
        textCut["PLAN.DXF"] = text.substr(0, pairs == 0 ? 0 : twin.textEnds[pairs - 1]);
        binaryCut["PLAN.DXF"] = twin.bytes.substr(0, cut);
        Reference expected = referenceRun(textCut, {"PLAN"});
        Reference got = referenceRun(binaryCut, {"PLAN"});
        ASSERT_EQ(got.result.exitCode, expected.result.exitCode);
        ASSERT_EQ(got.result.console, expected.result.console);
        ASSERT_TRUE(got.after["PLAN.TZP"] == expected.after["PLAN.TZP"]) << "PLAN.TZP differs";
    }
}

// ---- capacities --------------------------------------------------------------

std::string pair(int code, const std::string& value) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d\n", code);
    return text + value + "\n";
}

std::string tablesDrawing(const char* table, int names) {
    std::string d = pair(0, "SECTION") + pair(2, "TABLES") + pair(0, "TABLE") + pair(2, table);
    for (int i = 0; i < names; ++i) {
        d += pair(0, table) + pair(2, std::string(table) + std::to_string(i));
        if (std::string(table) == "LAYER") d += pair(6, "CONTINUOUS");
    }
    return d + pair(0, "ENDTAB") + pair(0, "ENDSEC") + pair(0, "EOF");
}

// Lines whose layers (group 8) or line types (group 6) no table holds, each
// name used twice: settings generation proposes every distinct one.
std::string entityNamesDrawing(int code, int names) {
    std::string d = pair(0, "SECTION") + pair(2, "ENTITIES");
    for (int i = 0; i < 2 * names; ++i)
        d += pair(0, "LINE") + pair(code, "N" + std::to_string(i % names)) + pair(10, "0") +
             pair(20, "0") + pair(11, "1") + pair(21, "1");
    return d + pair(0, "ENDSEC") + pair(0, "EOF");
}

// Every block named twice, as nested insertions name them.
std::string blocksDrawing(int names) {
    std::string d = pair(0, "SECTION") + pair(2, "BLOCKS");
    for (int i = 0; i < names; ++i) {
        std::string name = "BLOCK" + std::to_string(i);
        d += pair(0, "BLOCK") + pair(2, name) + pair(0, "INSERT") + pair(2, name) +
             pair(0, "ENDBLK");
    }
    return d + pair(0, "ENDSEC") + pair(0, "EOF");
}

// Points on a grid of 256 columns inside extents of 0..1000: all distinct.
std::string pointsDrawing(int points) {
    std::string d = pair(0, "SECTION") + pair(2, "HEADER") + pair(9, "$EXTMIN") + pair(10, "0") +
                    pair(20, "0") + pair(9, "$EXTMAX") + pair(10, "1000") + pair(20, "1000") +
                    pair(0, "ENDSEC") + pair(0, "SECTION") + pair(2, "ENTITIES");
    for (int i = 0; i < points; ++i)
        d += pair(0, "POINT") + pair(8, "0") + pair(10, std::to_string(i % 256)) +
             pair(20, std::to_string(i / 256));
    return d + pair(0, "ENDSEC") + pair(0, "EOF");
}

std::string settingsRecords(const char* kind, int records) {
    std::string s = "* generated\n";
    for (int i = 0; i < records; ++i)
        s += std::string(kind) + (kind[0] == 'E' ? " 001 001 001 N" : " 001 N") +
             std::to_string(i) + "\n";
    return crlf(s);
}

struct CapacityCase {
    const char* name;
    int capacity;
    std::function<Files(int)> files;  // the project with this many names or points
    std::string consoleBefore;        // what a run prints before the message
    std::string message;
    int exitCode;
};

TEST(Capacity, OneBeyondTheCapacityEndsTheRunWithItsMessage) {
    const std::string gen = "\nLese DXF-Datei PLAN.DXF\n";
    const std::string conv = "\nLese Installationsdatei PLAN.INS\n";
    const CapacityCase cases[] = {
        {"layers of a drawing", 256,
         [](int n) {
             return Files{{"PLAN.DXF", tablesDrawing("LAYER", n)}};
         },
         gen + "  Lese TABLES\n", "Zu viele Layer, maximal 256!\n", 9},
        {"line types of a drawing", 256,
         [](int n) {
             return Files{{"PLAN.DXF", tablesDrawing("LTYPE", n)}};
         },
         gen + "  Lese TABLES\n", "Zu viele Linientypen, maximal 256!\n", 9},
        {"layers that only entities use", 256,
         [](int n) {
             return Files{{"PLAN.DXF", entityNamesDrawing(8, n)}};
         },
         gen + "  Lese ENTITIES\n", "Zu viele Layer, maximal 256!\n", 9},
        {"line types that only entities use", 256,
         [](int n) {
             return Files{{"PLAN.DXF", entityNamesDrawing(6, n)}};
         },
         gen + "  Lese ENTITIES\n", "Zu viele Linientypen, maximal 256!\n", 9},
        {"distinct blocks of a drawing", 200,
         [](int n) {
             return Files{{"PLAN.DXF", blocksDrawing(n)}};
         },
         gen + "  Lese BLOCKS\n",
         "Zu viele Bl\xF6"
         "cke, maximal 200!\n",
         9},
        {"E records of a settings file", 256,
         [](int n) {
             return Files{{"PLAN.DXF", exampleDrawing()},
                          {"PLAN.INS", settingsRecords("E", n)},
                          {"PLAN.TZP", kEarlierTzp}};
         },
         conv, "Zu viele Layer, maximal 256!\n", 9},
        {"B records of a settings file", 200,
         [](int n) {
             return Files{{"PLAN.DXF", exampleDrawing()},
                          {"PLAN.INS", settingsRecords("B", n)},
                          {"PLAN.TZP", kEarlierTzp}};
         },
         conv,
         "Zu viele Bl\xF6"
         "cke, maximal 200!\n",
         9},
        {"distinct points", 65000,
         [](int n) {
             return Files{{"PLAN.DXF", pointsDrawing(n)},
                          {"PLAN.INS", crlf("P 005\n")},
                          {"PLAN.TZP", kEarlierTzp}};
         },
         conv + "Lese DXF-Datei PLAN.DXF\n  Lese HEADER\n  Lese ENTITIES\n  Lese EOF\n",
         "Zu viele Punkte, maximal 65000!\n", 8},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TempDir dir;
            putFiles(dir, c.files(c.capacity + 1));
            Files before = snapshot(dir);
            RunResult r = runIn(dir.path, {"PLAN"});
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_EQ(r.console, c.consoleBefore + c.message);
            expectFolder(dir, before);
        }
        {
            TempDir dir;
            putFiles(dir, c.files(c.capacity));
            RunResult r = runIn(dir.path, {"PLAN"});
            EXPECT_EQ(r.exitCode, 0) << r.console;
            EXPECT_EQ(r.console.find("Zu viele"), std::string::npos);
            EXPECT_EQ(r.console.compare(0, c.consoleBefore.size(), c.consoleBefore), 0);
        }
    }
}

}  // namespace
