// The line reader: line ends and the end of a file on small cases, and
// against the plain rule on large inputs, where lines lie
// anywhere in the 64 KB blocks: every line, however it is shaped and wherever
// it stands, reads as the rule says.
#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using dxftzp::kMaxLineChars;

// The rule: 0x1A ends the file; LF ends a line, CR LF too; a line keeps its
// first kMaxLineChars characters and its line end; its text stops at a NUL.
std::vector<std::string> ruleLines(std::string bytes) {
    std::size_t eof = bytes.find('\x1A');
    if (eof != std::string::npos) bytes.resize(eof);
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t lf = bytes.find('\n', from);
        bool hasLineEnd = lf != std::string::npos;
        std::string text = bytes.substr(from, (hasLineEnd ? lf : bytes.size()) - from);
        if (hasLineEnd && !text.empty() && text.back() == '\r') text.pop_back();
        if (text.size() > kMaxLineChars) text.resize(kMaxLineChars);
        if (hasLineEnd) text += '\n';
        lines.push_back(text.substr(0, text.find('\0')));
        from = hasLineEnd ? lf + 1 : bytes.size();
    }
    return lines;
}

std::vector<std::string> readerLines(const std::string& bytes) {
    std::FILE* f = testing_support::streamOf(bytes);
    auto reader = std::make_unique<dxftzp::TextReader>();
    dxftzp::startReading(*reader, f);
    std::vector<std::string> lines;
    while (dxftzp::readLine(*reader)) lines.emplace_back(dxftzp::currentLine(*reader));
    std::fclose(f);
    return lines;
}

// About 300 KB of drawing-like lines with, now and then, the bytes and
// lengths that take other paths: lone CRs, NULs, empty lines, lines of 16,
// 32, 64 and about kMaxLineChars characters, long lines.
std::string drawingBytes(std::mt19937& rng, bool crlf, int oddOneIn) {
    const char* eol = crlf ? "\r\n" : "\n";
    std::string s;
    std::uniform_int_distribution<int> shape(0, 99);
    while (s.size() < 300000) {
        int k = shape(rng);
        if (oddOneIn > 0 && static_cast<int>(rng() % oddOneIn) == 0) {
            switch (rng() % 6) {
                case 0:
                    s += "A\rB";
                    break;
                case 1:
                    s += std::string("X\0Y", 3);
                    break;
                case 2:
                    s += std::string(kMaxLineChars - 2 + rng() % 5, 'L');
                    break;
                case 3:
                    s += std::string(300 + rng() % 400, 'M');
                    break;
                case 4:
                    s += "\r";
                    break;  // a CR before the line end of an LF file
                default:
                    s += std::string(1 + rng() % 80, 'N');
                    break;
            }
        } else if (k < 40) {
            s += " 10";
        } else if (k < 70) {
            s += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000);
        } else if (k < 80) {
            s += "-2680430.0681091980077326";
        } else if (k < 85) {
            s += std::string(15 + rng() % 3, 'S');
        } else if (k < 90) {
            s += std::string(31 + rng() % 3, 'T');
        } else if (k < 93) {
            s += std::string(63 + rng() % 3, 'U');
        }  // else: an empty line
        s += eol;
    }
    return s;
}

TEST(LineReader, LargeInputsReadAsTheRule) {
    std::mt19937 rng(42);
    struct Case {
        const char* purpose;
        bool crlf;
        int oddOneIn;
    };
    const Case cases[] = {
        {"plain CR LF lines", true, 0},
        {"plain LF lines", false, 0},
        {"odd lines among CR LF lines", true, 20},
        {"odd lines among LF lines", false, 20},
        {"mostly odd lines", true, 2},
    };
    for (const Case& c : cases) {
        std::string bytes = drawingBytes(rng, c.crlf, c.oddOneIn);
        ASSERT_EQ(readerLines(bytes), ruleLines(bytes)) << c.purpose;
        // The same without the final line end, and cut at every few bytes of
        // a block boundary, so that each kind of line meets the end of a block
        // and the end of the file.
        bytes.pop_back();
        ASSERT_EQ(readerLines(bytes), ruleLines(bytes)) << c.purpose << ", no final line end";
        for (std::size_t cut = dxftzp::kReadBlock - 40; cut < dxftzp::kReadBlock + 40; cut += 7) {
            std::string head = bytes.substr(0, cut);
            ASSERT_EQ(readerLines(head), ruleLines(head)) << c.purpose << ", cut at " << cut;
        }
    }
}

TEST(LineReader, AnEndOfFileMarkAnywhereEndsTheReading) {
    std::mt19937 rng(43);
    const std::string bytes = drawingBytes(rng, true, 10);
    for (int n = 0; n < 40; ++n) {
        std::string marked = bytes;
        marked[rng() % marked.size()] = '\x1A';
        ASSERT_EQ(readerLines(marked), ruleLines(marked)) << "mark " << n;
    }
}

// The whole text as text mode reads it: up to the first 0x1A, CR LF as "\n".
std::string ruleText(std::string bytes) {
    bytes.resize(std::min(bytes.find('\x1A'), bytes.size()));
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    return text;
}

std::string wholeText(const std::string& bytes) {
    std::FILE* f = testing_support::streamOf(bytes);
    std::string text;
    EXPECT_TRUE(dxftzp::readWholeText(f, text));
    std::fclose(f);
    return text;
}

TEST(LineReader, WholeTextKeepsEveryLineWhole) {
    struct Case {
        const char* purpose;
        std::string bytes, text;
    };
    const std::string longLine(70000, 'x');  // longer than any block read
    const Case cases[] = {
        {"CR LF and LF alike", "a\r\nb\nc", "a\nb\nc"},
        {"a lone CR stays, also at the end", "a\rb\r\r\nc\r", "a\rb\r\nc\r"},
        {"0x1A ends it, a CR before it stays", "a\r\x1A\r\nb", "a\r"},
        {"NULs and long lines whole", std::string("a\0b\r\n", 5) + longLine + "\r\n",
         std::string("a\0b\n", 4) + longLine + "\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(wholeText(c.bytes), c.text) << c.purpose;
    std::mt19937 rng(44);
    for (int crlf = 0; crlf < 2; ++crlf) {
        std::string bytes = drawingBytes(rng, crlf == 1, 5);
        EXPECT_EQ(wholeText(bytes), ruleText(bytes)) << "random, crlf " << crlf;
    }
    // A CR LF across the end of a block read.
    for (std::size_t at : {std::size_t{16383}, std::size_t{16384}, std::size_t{65535}}) {
        std::string bytes = std::string(at, 'y') + "\r\nz";
        EXPECT_EQ(wholeText(bytes), ruleText(bytes)) << "CR at " << at;
    }
}

}  // namespace

// ---- small cases ----------------------------------------------------------

namespace {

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
        {"0x1A ends the file",
         "0\nEOF\n\x1A"
         "junk\n",
         {"0\n", "EOF\n"}},
        {"0x1A inside a line",
         "AB\x1A"
         "CD\nEF\n",
         {"AB"}},
        {"CR before 0x1A stays", "A\r\x1A", {"A\r"}},
        {"empty file", "", {}},
        {"empty lines", "\n\r\n", {"\n", "\n"}},
        {"a long line stays one line", longLine + "\r\nX\n", {std::string(254, 'a') + "\n", "X\n"}},
        {"254 characters fit", std::string(254, 'b') + "\r\n", {std::string(254, 'b') + "\n"}},
        {"255 characters are cut", std::string(255, 'c') + "\n", {std::string(254, 'c') + "\n"}},
        {"0x1A among dropped characters", longLine + "\x1A\nX\n", {std::string(254, 'a')}},
        {"an embedded NUL ends the line's text", std::string("AB\0CD\n", 6) + "E\n", {"AB", "E\n"}},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(readerLines(c.bytes), c.lines) << c.purpose;
}

TEST(TextReader, LinesAroundTheWindowOfFoundLineEnds) {
    // The reader notes the line ends of 64 bytes at a time; each case is
    // followed by short lines, so that the window lies whole in the file.
    std::string tailBytes;
    std::vector<std::string> tailLines;
    for (int i = 0; i < 40; ++i) {
        tailBytes += std::to_string(i % 10) + "\n";
        tailLines.push_back(std::to_string(i % 10) + "\n");
    }
    const std::string nul("\0", 1);
    const ReadCase cases[] = {
        {"a line of 62 characters", std::string(62, 'a') + "\n", {std::string(62, 'a') + "\n"}},
        {"a line of 63 characters, its LF the window's last byte",
         std::string(63, 'b') + "\n",
         {std::string(63, 'b') + "\n"}},
        {"a line of 64 characters", std::string(64, 'c') + "\r\n", {std::string(64, 'c') + "\n"}},
        {"a line of 65 characters", std::string(65, 'd') + "\n", {std::string(65, 'd') + "\n"}},
        {"short lines across the window's end",
         "1\n" + std::string(59, 'e') + "\nXYZ\r\nW\n",
         {"1\n", std::string(59, 'e') + "\n", "XYZ\n", "W\n"}},
        {"a CR LF split by the window's end",
         std::string(62, 'f') + "\r\nG\n",
         {std::string(62, 'f') + "\n", "G\n"}},
        {"a NUL after lines of the window",
         "1\n2\nAB" + nul + "C\nD\n",
         {"1\n", "2\n", "AB", "D\n"}},
        {"a NUL as the window's last byte",
         std::string(63, 'h') + nul + "\nI\n",
         {std::string(63, 'h'), "I\n"}},
        {"a NUL just before a line end", "1\nJ" + nul + "\nK\n", {"1\n", "J", "K\n"}},
        {"0x1A after lines of the window", "1\n2\nL\x1AM\nN\n", {"1\n", "2\n", "L"}},
    };
    for (const ReadCase& c : cases) {
        std::vector<std::string> expected = c.lines;
        if (c.bytes.find('\x1A') == std::string::npos)
            expected.insert(expected.end(), tailLines.begin(), tailLines.end());
        EXPECT_EQ(readerLines(c.bytes + tailBytes), expected) << c.purpose;
    }
}

TEST(TextReader, LinesAcrossBlockBoundaries) {
    // A CR LF split between two 64 KB blocks is still one line end.
    std::string bytes(dxftzp::kReadBlock - 1, 'x');
    bytes[99] = '\n';
    bytes += "\r\nNEXT\n";
    std::vector<std::string> lines = readerLines(bytes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(254, 'x') + "\n");
    EXPECT_EQ(lines[2], "NEXT\n");
}

}  // namespace
