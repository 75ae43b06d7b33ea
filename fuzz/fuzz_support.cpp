#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/run.h"
#include "io/memory_files.h"

namespace fuzzing {

namespace {

dxftzp::MemoryFolder folder;
const std::string projectName = "PLAN";
std::FILE* nullConsole = nullptr;

}  // namespace

void setUp() {
    nullConsole = std::fopen("/dev/null", "w");
    if (nullConsole == nullptr) {
        std::perror("dxftzp fuzz: /dev/null");
        std::abort();
    }
}

const std::string& project() {
    return projectName;
}

std::string encodedHead() {
    return std::string("\x1A\r\n=\r\n\x14\r\n") + projectName + "\r\n\x15\r\n";
}
const char* const kEncodedTail = "\r\n1\r\n";

std::string readFixture(const char* name) {
    std::string path = std::string(DXF_TZP_FUZZ_FIXTURES) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dxftzp fuzz: cannot read %s\n", path.c_str());
        std::abort();
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void putFile(const char* name, const void* data, std::size_t size) {
    folder.files[name].assign(static_cast<const char*>(data), size);
}

void removeFile(const char* name) {
    folder.files.erase(name);
}

const std::string& fileBytes(const char* name) {
    static const std::string kNone;
    auto file = folder.files.find(name);
    return file == folder.files.end() ? kNone : file->second;
}

int runConverter(std::initializer_list<const char*> options) {
    std::vector<const char*> argv{"dxf-tzp", projectName.c_str()};
    argv.insert(argv.end(), options.begin(), options.end());
    dxftzp::RunHooks hooks;
    hooks.console = nullConsole;
    hooks.errors = nullConsole;  // the loss report too
    hooks.files = dxftzp::memoryFiles(folder);
    // A fixed hash of the point index: an input replays as it ran.
    hooks.pointIndexSeed = 0x5EED;
    return dxftzp::runDxfTzp(static_cast<int>(argv.size()), argv.data(), hooks);
}

void fail(const char* what, int exitCode) {
    std::fprintf(stderr, "dxftzp fuzz: %s (exit code %d)\nin the folder:", what, exitCode);
    for (const auto& file : folder.files)
        std::fprintf(stderr, " %s (%zu bytes)", file.first.c_str(), file.second.size());
    std::fprintf(stderr, "; %d streams open\n", folder.openStreams);
    std::abort();
}

void expectFolder(std::initializer_list<const char*> names, int exitCode) {
    bool same = folder.files.size() == names.size();
    for (const char* name : names) same = same && folder.files.count(name) == 1;
    if (!same) fail("unexpected files in the folder", exitCode);
}

void expectFraming(const char* name, const std::string& head, const std::string& tail,
                   int exitCode) {
    auto file = folder.files.find(name);
    if (file == folder.files.end()) fail("a written file is missing", exitCode);
    const std::string& bytes = file->second;
    if (bytes.size() < head.size() + tail.size() || bytes.compare(0, head.size(), head) != 0 ||
        bytes.compare(bytes.size() - tail.size(), tail.size(), tail) != 0)
        fail("a written file is not complete", exitCode);
}

// A copy of standard error takes the lowest free descriptor, without the
// path lookup of an open.
int lowestFreeDescriptor() {
    int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) fail("no file descriptor left", -1);
    close(fd);
    return fd;
}

void expectNothingOpen(int lowestBefore) {
    if (folder.openStreams != 0) fail("a run left a stream of the folder open", -1);
    if (lowestFreeDescriptor() != lowestBefore) fail("a run left a file descriptor open", -1);
}

void endInput(int lowestBefore, const char* written) {
    expectNothingOpen(lowestBefore);
    // Nothing of an input stays behind it, so that an input frees as many
    // blocks as it allocates: libFuzzer runs every input that allocated more
    // than it freed a second time, to look for a leak (a written file kept
    // until the next input made that half of all inputs).
    removeFile(written);
}

}  // namespace fuzzing
