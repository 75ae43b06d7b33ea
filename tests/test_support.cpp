/*
 * Gives the tests scratch folders, files as exact bytes, drawings built as text, and runs of the
 * converter with their output captured. convertPlan joins these: it fills a TempDir, goes through
 * runIn and reads the result before the folder disappears. Drawings are put together from
 * sections, which all pass through groups. runIn changes the working directory of the whole
 * process, so in-process runs must not overlap in several threads. A failed setup step such as
 * mkdtemp or chdir throws, while the converter's own failure comes back as an exit code.
 */
#include "test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

// Groups is only an alias of a std::vector, so argument-dependent lookup does not search this
// namespace. Code outside it needs a using declaration to write a + b.
Groups operator+(Groups a, const Groups& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dxftzp-test-XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable copy that ends in a null byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = name.data();
}

TempDir::~TempDir() {
    std::string command = "rm -rf '" + path + "'";
    // A failed removal is only reported, because an exception leaving a destructor would terminate
    // the test program.
    if (std::system(command.c_str()) != 0) std::perror("rm");
}

// A file that cannot be opened gives an empty string, not an error; convertPlan relies on this
// when no PLAN.TZP was left.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::FILE* streamOf(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) throw std::runtime_error("tmpfile failed");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// A folder that cannot be opened gives an empty list. The sort is needed because readdir promises
// no order.
std::vector<std::string> listDir(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string drain(std::FILE* f) {
    // The stream was last written to, and C requires a flush or a repositioning before it may be
    // read.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

}  // namespace

RunResult runIn(const std::string& dir, const std::vector<std::string>& args,
                dxftzp::RunHooks hooks) {
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr) throw std::runtime_error("getcwd");
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
    std::FILE* console = std::tmpfile();
    hooks.console = console;
    // The console stream is always replaced, the error stream only when the caller set none. With
    // a stream of the caller's own, result.errors stays empty and the caller reads and closes that
    // stream.
    std::FILE* errors = hooks.errors == nullptr ? std::tmpfile() : nullptr;
    if (errors != nullptr) hooks.errors = errors;
    std::vector<const char*> argv{"dxf-tzp"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    int code = dxftzp::runDxfTzp(static_cast<int>(argv.size()), argv.data(), hooks);
    RunResult result{code, drain(console)};
    std::fclose(console);
    if (errors != nullptr) {
        result.errors = drain(errors);
        std::fclose(errors);
    }
    // The way back must come before the return: convertPlan deletes the folder next, and later
    // relative paths would start from a directory that is gone.
    if (chdir(previous) != 0) throw std::runtime_error("chdir back");
    return result;
}

PlanRun convertPlan(const std::string& drawing, const std::string& settings,
                    const std::vector<std::string>& options, dxftzp::RunHooks hooks) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), drawing);
    writeFile(dir.file("PLAN.INS"), settings);
    std::vector<std::string> args{"PLAN"};
    args.insert(args.end(), options.begin(), options.end());
    PlanRun result{runIn(dir.path, args, hooks), {}};
    result.tzp = readFile(dir.file("PLAN.TZP"));
    return result;
}

RunResult runCommand(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen");
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself. A shell that did not exit normally,
    // for example one ended by a signal, gives -1.
    return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

RunResult runBinaryIn(const std::string& dir, const std::string& arguments) {
    // The arguments are left unquoted, so the shell splits them into words. Input from /dev/null
    // makes a read end at once instead of waiting for a key.
    return runCommand("cd '" + dir + "' && '" + std::string(DXF_TZP_BINARY) + "' " + arguments +
                      " </dev/null");
}

std::string groups(const std::vector<std::pair<int, std::string>>& pairs) {
    std::string text;
    for (const auto& p : pairs) {
        char code[16];
        // The width is a minimum: 0 becomes two blanks and "0", while a code of four digits is
        // written in full.
        std::snprintf(code, sizeof code, "%3d\n", p.first);
        text += code;
        text += p.second;
        text += '\n';
    }
    return text;
}

namespace {

// The HEADER section of extents 0,0 .. 100,100.
std::string headerOfExtents() {
    return groups({{0, "SECTION"},
                   {2, "HEADER"},
                   {9, "$EXTMIN"},
                   {10, "0.0"},
                   {20, "0.0"},
                   {9, "$EXTMAX"},
                   {10, "100.0"},
                   {20, "100.0"},
                   {0, "ENDSEC"}});
}

// Also writes the EOF pair, so this section has to be the last one of a drawing.
std::string entitiesSection(const std::vector<std::pair<int, std::string>>& entities) {
    return groups({{0, "SECTION"}, {2, "ENTITIES"}}) + groups(entities) +
           groups({{0, "ENDSEC"}, {0, "EOF"}});
}

}  // namespace

std::string drawingWithEntities(const std::vector<std::pair<int, std::string>>& entities) {
    return headerOfExtents() + entitiesSection(entities);
}

std::string drawingWithBlocks(const std::vector<std::pair<int, std::string>>& blocks,
                              const std::vector<std::pair<int, std::string>>& entities) {
    return headerOfExtents() + groups({{0, "SECTION"}, {2, "BLOCKS"}}) + groups(blocks) +
           groups({{0, "ENDSEC"}}) + entitiesSection(entities);
}

std::string number(double v) {
    char text[32];
    // 17 significant digits are enough to read the same double back; 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Expects LF alone: a line that already ends in CR LF would get a second CR.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace testing_support
