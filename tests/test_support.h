// Helpers of the tests: temporary folders, files as bytes, and runs of the
// converter, in-process or as the built program.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"

namespace testing_support {

// A drawing's group pairs (code, value line), and two of them one after the other.
using Groups = std::vector<std::pair<int, std::string>>;
Groups operator+(Groups a, const Groups& b);

// A fresh folder below the system's temporary folder, removed with its contents.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// A temporary stream holding these bytes, at its start; the caller closes it.
std::FILE* streamOf(const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> listDir(const std::string& path);

struct RunResult {
    int exitCode;
    std::string console;      // standard output, byte for byte
    std::string errors = {};  // standard error of an in-process run that did not give its own
};

// Runs the converter in-process inside `dir` with these arguments (after the
// program name).
RunResult runIn(const std::string& dir, const std::vector<std::string>& args,
                dxftzp::RunHooks hooks = {});

// A conversion in a fresh folder: PLAN.DXF of `drawing` and PLAN.INS of
// `settings`, converted by `dxf-tzp PLAN` and these options in-process; the
// run, and the bytes of the PLAN.TZP it left (empty when it left none).
struct PlanRun {
    RunResult run;
    std::string tzp;
};
PlanRun convertPlan(const std::string& drawing, const std::string& settings,
                    const std::vector<std::string>& options = {}, dxftzp::RunHooks hooks = {});

// Runs a command through /bin/sh: its exit code and standard output.
RunResult runCommand(const std::string& command);

// Runs the built program inside `dir` (through /bin/sh).
RunResult runBinaryIn(const std::string& dir, const std::string& arguments);

// A drawing from group pairs: each code right-aligned in 3 columns, then its value.
std::string groups(const std::vector<std::pair<int, std::string>>& pairs);

// A drawing with a header (extents 0,0 .. 100,100) and these ENTITIES pairs.
std::string drawingWithEntities(const std::vector<std::pair<int, std::string>>& entities);

// The same with a BLOCKS section of these groups before the ENTITIES section.
std::string drawingWithBlocks(const std::vector<std::pair<int, std::string>>& blocks,
                              const std::vector<std::pair<int, std::string>>& entities);

// A number as a drawing's value line, to the last bit of the double.
std::string number(double v);

// LF line ends to CR LF, for expected file contents.
std::string crlf(const std::string& text);

}  // namespace testing_support
