// The text-mode line reader and writer.
#include "io/line_reader.h"
#include "io/text_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using dxftzp::TextReader;

// Puts the bytes in a temporary file, rewinds it and collects currentLine after each readLine
// until that returns false. Each line is copied into its own string before the next readLine, and
// the file is closed only after the loop, since the reader still draws on it.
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

// The expected lines carry their line end, so a line that the end of the file or a NUL cuts short
// stands without the LF.
struct ReadCase {
    const char* purpose;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextReader, LineEndsAndEndOfFile) {
    const std::string longLine(300, 'a');
    // At most 254 characters of a line are kept besides its line end: the 300 of longLine come out
    // as 254 and an LF, and X is still the next line, so the dropped ones are read past. Where
    // 0x1A comes before the LF, the same 254 come out without a line end.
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

TEST(TextReader, LinesAroundTheWindowOfFoundLineEnds) {
    // The reader notes the line ends of 64 bytes at a time; each case is
    // followed by short lines, so that the window lies whole in the file.
    std::string tailBytes;
    std::vector<std::string> tailLines;
    // Forty lines of two bytes make 80 bytes, more than one window of 64.
    for (int i = 0; i < 40; ++i) {
        tailBytes += std::to_string(i % 10) + "\n";
        tailLines.push_back(std::to_string(i % 10) + "\n");
    }
    // The length has to be given: from the literal alone the string would end at the NUL and be
    // empty.
    const std::string nul("\0", 1);
    const ReadCase cases[] = {
        {"a line of 62 characters", std::string(62, 'a') + "\n", {std::string(62, 'a') + "\n"}},
        {"a line of 63 characters, its LF the window's last byte", std::string(63, 'b') + "\n",
         {std::string(63, 'b') + "\n"}},
        {"a line of 64 characters", std::string(64, 'c') + "\r\n", {std::string(64, 'c') + "\n"}},
        {"a line of 65 characters", std::string(65, 'd') + "\n", {std::string(65, 'd') + "\n"}},
        {"short lines across the window's end", "1\n" + std::string(59, 'e') + "\nXYZ\r\nW\n",
         {"1\n", std::string(59, 'e') + "\n", "XYZ\n", "W\n"}},
        {"a CR LF split by the window's end", std::string(62, 'f') + "\r\nG\n",
         {std::string(62, 'f') + "\n", "G\n"}},
        {"a NUL after lines of the window", "1\n2\nAB" + nul + "C\nD\n", {"1\n", "2\n", "AB", "D\n"}},
        {"a NUL as the window's last byte", std::string(63, 'h') + nul + "\nI\n",
         {std::string(63, 'h'), "I\n"}},
        {"a NUL just before a line end", "1\nJ" + nul + "\nK\n", {"1\n", "J", "K\n"}},
        {"0x1A after lines of the window", "1\n2\nL\x1AM\nN\n", {"1\n", "2\n", "L"}},
    };
    for (const ReadCase& c : cases) {
        std::vector<std::string> expected = c.lines;
        // 0x1A ends the file, so the short lines behind such a case must not appear; a NUL ends
        // only the text of its own line, and they do.
        if (c.bytes.find('\x1A') == std::string::npos)
            expected.insert(expected.end(), tailLines.begin(), tailLines.end());
        EXPECT_EQ(linesOf(c.bytes + tailBytes), expected) << c.purpose;
    }
}

TEST(TextReader, LinesAcrossBlockBoundaries) {
    // A CR LF split between two 64 KB blocks is still one line end.
    std::string bytes(dxftzp::kReadBlock - 1, 'x');
    // Ends a first line of 99 characters; the second line then begins at byte 100 and runs to the
    // end of the block.
    bytes[99] = '\n';
    // The block lacks one byte, which the CR fills; the LF becomes the first byte of the next
    // block.
    bytes += "\r\nNEXT\n";
    std::vector<std::string> lines = linesOf(bytes);
    // Were the LF in the second block taken as a line end of its own, there would be four lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(254, 'x') + "\n");
    EXPECT_EQ(lines[2], "NEXT\n");
}

TEST(TextWriter, LineEndsBecomeCrLf) {
    std::FILE* f = std::tmpfile();
    auto writer = std::make_unique<dxftzp::TextWriter>();
    dxftzp::startWriting(*writer, f);
    // Each LF gets a CR before it, whatever stands there already, so CR LF comes out as CR CR LF;
    // 0x1A passes through as a plain character.
    dxftzp::writeText(*writer, "A\nB\x1A\r\n");
    dxftzp::writeFormatted(*writer, "%03u\n", 7u);
    // The text must have left the writer before the file is rewound and read back.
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
    // Stands in for a disk with room for three bytes, one fewer than the text written below.
    writer->budget = 3;
    dxftzp::writeText(*writer, "ABCD");
    // The failure is asked for here, at the flush; writeText is called without a check.
    EXPECT_FALSE(dxftzp::flushWriter(*writer));
    std::fclose(f);
}

}  // namespace
