#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/run.h"

namespace fuzzing {

namespace {

std::string folder;
std::string projectName;
std::FILE* nullConsole = nullptr;

std::string inFolder(const char* name) { return folder + "/" + name; }

std::vector<std::string> namesInFolder() {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void removeFolder() {
    if (folder.empty()) return;
    for (const std::string& n : namesInFolder()) unlink(inFolder(n.c_str()).c_str());
    rmdir(folder.c_str());
}

}  // namespace

void enterPrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dxftzp-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::perror("dxftzp fuzz: private folder");
        std::abort();
    }
    folder = name.data();
    projectName = folder + "/PLAN";
    std::atexit(removeFolder);
    nullConsole = std::fopen("/dev/null", "w");
    if (nullConsole == nullptr) {
        std::perror("dxftzp fuzz: /dev/null");
        std::abort();
    }
}

const std::string& project() { return projectName; }

std::string encodedHead() { return std::string("\x1A\r\n=\r\n\x14\r\n") + projectName + "\r\n\x15\r\n"; }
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

void writeWhole(const char* name, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(inFolder(name).c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) ||
        std::fclose(f) != 0) {
        std::perror("dxftzp fuzz: writing an input file");
        std::abort();
    }
}

std::string readWhole(const char* name) {
    std::ifstream in(inFolder(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void removeIfThere(const char* name) { unlink(inFolder(name).c_str()); }

int runConverter(std::initializer_list<const char*> options) {
    std::vector<const char*> argv{"dxf-tzp", projectName.c_str()};
    argv.insert(argv.end(), options.begin(), options.end());
    dxftzp::RunHooks hooks;
    hooks.console = nullConsole;
    hooks.errors = nullConsole;  // the loss report too
    return dxftzp::runDxfTzp(static_cast<int>(argv.size()), argv.data(), hooks);
}

void fail(const char* what, int exitCode) {
    std::fprintf(stderr, "dxftzp fuzz: %s (exit code %d)\nin %s:", what, exitCode,
                 folder.c_str());
    for (const std::string& n : namesInFolder()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
    std::abort();
}

void expectFolder(std::initializer_list<const char*> names, int exitCode) {
    std::vector<std::string> expected(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    if (namesInFolder() != expected) fail("unexpected files in the folder", exitCode);
}

void expectFraming(const char* name, const std::string& head, const std::string& tail,
                   int exitCode) {
    std::string bytes = readWhole(name);
    if (bytes.size() < head.size() + tail.size() || bytes.compare(0, head.size(), head) != 0 ||
        bytes.compare(bytes.size() - tail.size(), tail.size(), tail) != 0)
        fail("a written file is not complete", exitCode);
}

int lowestFreeDescriptor() {
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("no file descriptor left", -1);
    close(fd);
    return fd;
}

void expectNoOpenDescriptors(int lowestBefore) {
    if (lowestFreeDescriptor() != lowestBefore) fail("a run left a file descriptor open", -1);
}

}  // namespace fuzzing
