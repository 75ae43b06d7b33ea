// The line reader against the plain rule on large inputs, where lines lie
// anywhere in the 64 KB blocks: every line, however it is shaped and wherever
// it stands, reads as the rule says.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "io/line_reader.h"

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
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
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
                case 0: s += "A\rB"; break;
                case 1: s += std::string("X\0Y", 3); break;
                case 2: s += std::string(kMaxLineChars - 2 + rng() % 5, 'L'); break;
                case 3: s += std::string(300 + rng() % 400, 'M'); break;
                case 4: s += "\r"; break;  // a CR before the line end of an LF file
                default: s += std::string(1 + rng() % 80, 'N'); break;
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

}  // namespace
