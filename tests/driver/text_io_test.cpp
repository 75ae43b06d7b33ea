// The text-mode line reader and writer.
#include "driver/text_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using dxftzp::TextReader;

std::vector<std::string> linesOf(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    auto reader = std::make_unique<TextReader>();
    dxftzp::startReading(*reader, f);
    std::vector<std::string> lines;
    while (dxftzp::readLine(*reader)) lines.emplace_back(dxftzp::currentLine(*reader));
    std::fclose(f);
    return lines;
}

struct ReadCase {
    const char* purpose;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextReader, LineEndsAndEndOfFile) {
    const std::string longLine(300, 'a');
    const ReadCase cases[] = {
        {"LF line ends", "0\nLINE\n", {"0\n", "LINE\n"}},
        {"CR LF reads as LF", "0\r\nLINE\r\n", {"0\n", "LINE\n"}},
        {"a lone CR is a character", "A\rB\r\r\n", {"A\rB\r\n"}},
        {"CR at end of file stays", "A\r", {"A\r"}},
        {"last line without line end", "0\nEOF", {"0\n", "EOF"}},
        {"0x1A ends the file", "0\nEOF\n\x1A" "junk\n", {"0\n", "EOF\n"}},
        {"0x1A inside a line", "AB\x1A" "CD\nEF\n", {"AB"}},
        {"CR before 0x1A stays", "A\r\x1A", {"A\r"}},
        {"empty file", "", {}},
        {"empty lines", "\n\r\n", {"\n", "\n"}},
        {"a long line stays one line", longLine + "\r\nX\n", {std::string(254, 'a') + "\n", "X\n"}},
        {"254 characters fit", std::string(254, 'b') + "\r\n", {std::string(254, 'b') + "\n"}},
        {"255 characters are cut", std::string(255, 'c') + "\n", {std::string(254, 'c') + "\n"}},
        {"0x1A among dropped characters", longLine + "\x1A\nX\n", {std::string(254, 'a')}},
        {"an embedded NUL ends the line's text", std::string("AB\0CD\n", 6) + "E\n", {"AB", "E\n"}},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.purpose;
}

TEST(TextReader, LinesAcrossBlockBoundaries) {
    // A CR LF split between two 64 KB blocks is still one line end.
    std::string bytes(dxftzp::kReadBlock - 1, 'x');
    bytes[99] = '\n';
    bytes += "\r\nNEXT\n";
    std::vector<std::string> lines = linesOf(bytes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(254, 'x') + "\n");
    EXPECT_EQ(lines[2], "NEXT\n");
}

TEST(TextWriter, LineEndsBecomeCrLf) {
    std::FILE* f = std::tmpfile();
    auto writer = std::make_unique<dxftzp::TextWriter>();
    dxftzp::startWriting(*writer, f);
    dxftzp::writeText(*writer, "A\nB\x1A\r\n");
    dxftzp::writeFormatted(*writer, "%03u\n", 7u);
    ASSERT_TRUE(dxftzp::flushWriter(*writer));
    std::rewind(f);
    char buffer[64];
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n), std::string("A\r\nB\x1A\r\r\n007\r\n"));
}

TEST(TextWriter, FullDiskIsReported) {
    std::FILE* f = std::tmpfile();
    auto writer = std::make_unique<dxftzp::TextWriter>();
    dxftzp::startWriting(*writer, f);
    writer->budget = 3;
    dxftzp::writeText(*writer, "ABCD");
    EXPECT_FALSE(dxftzp::flushWriter(*writer));
    std::fclose(f);
}

}  // namespace
