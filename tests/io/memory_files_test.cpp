// The folder held in memory: its streams read, write and seek as files do,
// each one is counted while it is open, and a target file is written under a
// name of its own and moved over the target only when committed.
#include "io/memory_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/target_file.h"

namespace {

using dxftzp::FileLayer;
using dxftzp::MemoryFolder;

std::vector<std::string> namesOf(const MemoryFolder& folder) {
    std::vector<std::string> names;
    for (const auto& file : folder.files) names.push_back(file.first);
    return names;
}

std::string readRest(std::FILE* f) {
    std::string bytes;
    char block[7];  // small, so that a read crosses the stream's buffer often
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    return bytes;
}

TEST(MemoryFiles, FilesAreReadAsStoredAndAgainFromTheStart) {
    MemoryFolder folder;
    const std::string drawing = std::string("0\r\nLINE\0\x1A\xFF", 11) + std::string(20000, 'x');
    folder.files["PLAN.DXF"] = drawing;
    folder.files["EMPTY.INS"] = "";
    FileLayer files = dxftzp::memoryFiles(folder);

    EXPECT_EQ(files.openForReading(files.context, "NOPLAN.DXF"), nullptr);
    EXPECT_EQ(files.openForReading(files.context, "plan.dxf"), nullptr) << "names are exact";
    std::FILE* empty = files.openForReading(files.context, "EMPTY.INS");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(readRest(empty), "");
    std::FILE* f = files.openForReading(files.context, "PLAN.DXF");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(folder.openStreams, 2);
    EXPECT_TRUE(files.readsAgain(files.context, f));
    EXPECT_EQ(readRest(f), drawing);
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(readRest(f), drawing);
    EXPECT_EQ(std::fputc('y', f), EOF) << "a file opened for reading is not written";
    std::fclose(f);
    std::fclose(empty);
    EXPECT_EQ(folder.openStreams, 0);
    EXPECT_EQ(folder.files["PLAN.DXF"], drawing);
}

TEST(MemoryFiles, ScratchFilesAreWrittenAndReadBackAndLeaveNoName) {
    MemoryFolder folder;
    FileLayer files = dxftzp::memoryFiles(folder);
    std::FILE* f = files.createScratch(files.context);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(folder.openStreams, 1);
    const std::string records(100000, '\x0A');
    ASSERT_EQ(std::fwrite(records.data(), 1, records.size(), f), records.size());
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(readRest(f), records);
    // Written anew from the start: the earlier bytes beyond stay, as in a file.
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite("AB", 1, 2, f), 2u);
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(readRest(f), "AB" + records.substr(2));
    // A seek beyond the end, then a write: the gap reads as zero bytes.
    ASSERT_EQ(std::fseek(f, 3, SEEK_END), 0);
    ASSERT_EQ(std::fwrite("Z", 1, 1, f), 1u);
    ASSERT_EQ(std::fseek(f, -5, SEEK_END), 0);
    EXPECT_EQ(readRest(f), std::string("\x0A\0\0\0Z", 5));
    EXPECT_NE(std::fseek(f, -1, SEEK_SET), 0);
    std::fclose(f);
    EXPECT_EQ(folder.openStreams, 0);
    EXPECT_TRUE(folder.files.empty());
}

TEST(MemoryFiles, TargetFileReplacesTheEarlierOneOnlyWhenCommitted) {
    MemoryFolder folder;
    folder.files["PLAN.TZP"] = "earlier";
    FileLayer files = dxftzp::memoryFiles(folder);
    {
        dxftzp::TargetFile t;
        ASSERT_TRUE(dxftzp::openTargetFile(t, "PLAN.TZP", files));
        std::fputs("written", t.file);
        EXPECT_EQ(namesOf(folder), (std::vector<std::string>{"PLAN.TZP", t.temporary}));
        EXPECT_EQ(folder.files["PLAN.TZP"], "earlier");
    }  // never committed: the run ended early
    EXPECT_EQ(namesOf(folder), std::vector<std::string>{"PLAN.TZP"});
    EXPECT_EQ(folder.files["PLAN.TZP"], "earlier");
    EXPECT_EQ(folder.openStreams, 0);

    for (const char* target : {"PLAN.TZP", "NEW.INS"}) {
        dxftzp::TargetFile t;
        ASSERT_TRUE(dxftzp::openTargetFile(t, target, files));
        std::fputs("written", t.file);
        ASSERT_TRUE(dxftzp::commitTargetFile(t)) << target;
        EXPECT_EQ(folder.files[target], "written") << target;
        EXPECT_EQ(folder.openStreams, 0) << target;
    }
    EXPECT_EQ(namesOf(folder), (std::vector<std::string>{"NEW.INS", "PLAN.TZP"}));
}

}  // namespace
