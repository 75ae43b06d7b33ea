// The program interrupted during its output: SIGINT, SIGTERM and SIGHUP end
// it with exit code 128 + the signal's number, and leave the folder of the
// project and the scratch folder (TMPDIR) exactly as they were before.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;
using Groups = std::vector<std::pair<int, std::string>>;

// A small drawing of a large output: an array of 125 x 125 cells of a block
// of 64 lines, a million line records.
std::string largeOutputDrawing() {
    Groups blocks{{0, "BLOCK"}, {8, "0"}, {2, "KACHEL"}, {70, "0"}, {10, "0"}, {20, "0"}};
    for (int k = 0; k < 64; ++k) {
        std::string y = std::to_string(k);
        Groups line{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, y}, {11, "1"}, {21, y}};
        blocks.insert(blocks.end(), line.begin(), line.end());
    }
    blocks.push_back({0, "ENDBLK"});
    Groups entities{{0, "INSERT"}, {8, "0"},    {2, "KACHEL"}, {10, "1"}, {20, "1"},
                    {70, "125"},   {71, "125"}, {44, "0"},     {45, "0"}};
    return drawingWithBlocks(blocks, entities);
}

// The name of the run's temporary TZP file once it holds bytes; "" if none.
std::string writtenTemporary(const std::string& dir) {
    for (const std::string& name : listDir(dir)) {
        struct stat st;
        if (name.rfind("PLAN.TZP.tmp", 0) == 0 && ::stat((dir + "/" + name).c_str(), &st) == 0 &&
            st.st_size > 0)
            return name;
    }
    return "";
}

// Whether one of the process's open files is an unlinked one in `folder`.
bool holdsUnlinkedFileIn(pid_t pid, const std::string& folder) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : listDir(fds)) {
        char target[4096];
        ssize_t n = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string link(target, static_cast<std::size_t>(n));
        if (link.rfind(folder + "/", 0) == 0 && link.find(" (deleted)") != std::string::npos)
            return true;
    }
    return false;
}

// Starts the built program on PLAN in `dir` with TMPDIR = `scratch`, its
// signals as an interactive shell would leave them.
pid_t startProgram(const std::string& dir, const std::string& scratch) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0 || ::chdir(dir.c_str()) != 0 || ::setenv("TMPDIR", scratch.c_str(), 1) != 0)
        ::_exit(111);
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    ::execl(DXF_TZP_BINARY, DXF_TZP_BINARY, "PLAN", static_cast<char*>(nullptr));
    ::_exit(112);
}

TEST(RunSignals, AnInterruptedRunLeavesTheFilesAsTheyWere) {
    const std::string drawing = largeOutputDrawing();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string name = strsignal(signal);
        TempDir dir, scratch;
        writeFile(dir.file("PLAN.DXF"), drawing);
        writeFile(dir.file("PLAN.INS"), "E 001 001 001 0\nL 001 CONTINUOUS\nA KACHEL\n");
        writeFile(dir.file("PLAN.TZP"), "earlier");
        const std::vector<std::string> before = listDir(dir.path);
        pid_t pid = startProgram(dir.path, scratch.path);
        ASSERT_GT(pid, 0);
        std::string temporary;
        bool scratchInTmpdir = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            scratchInTmpdir = scratchInTmpdir || holdsUnlinkedFileIn(pid, scratch.path);
            temporary = writtenTemporary(dir.path);
            if (!temporary.empty() || ::waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(temporary.empty()) << name << ": the run ended before its output";
        ::kill(pid, signal);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid) << name;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
            << name << ": status " << status;
        EXPECT_TRUE(scratchInTmpdir) << name << ": the scratch files are in TMPDIR";
        EXPECT_EQ(listDir(dir.path), before) << name;
        EXPECT_EQ(readFile(dir.file("PLAN.TZP")), "earlier") << name;
        EXPECT_EQ(listDir(scratch.path), std::vector<std::string>{}) << name;
    }
}

}  // namespace
