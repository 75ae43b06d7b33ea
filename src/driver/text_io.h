// Text-mode streams of the files the user names (drawing, settings, output).
//
// The converter performs the translation of a DOS text file itself, on every
// platform:
//   reading: CR LF is delivered as one "\n", a CR not followed by LF stays an
//            ordinary character, and a byte 0x1A ends the file;
//   writing: every "\n" becomes CR LF, every other byte is written unchanged.
// A line is always one line, however long: its first kMaxLineChars characters
// are kept, followed by its line end; the rest up to the line end is dropped.
// Lines are read from large blocks; only this unit touches the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace dxftzp {

constexpr std::size_t kMaxLineChars = 254;
constexpr std::size_t kReadBlock = 1 << 16;

struct TextReader {
    std::FILE* file = nullptr;
    std::FILE* tee = nullptr;  // when set, every raw block read is copied here
    bool teeFailed = false;
    char block[kReadBlock];
    std::size_t pos = 0, end = 0;
    bool atEnd = false;  // end of file, a read error, or a 0x1A seen
    // The current line: at most kMaxLineChars characters, its "\n" when it had
    // one, then a NUL.  `length` stops at an embedded NUL, as a C string does.
    char line[kMaxLineChars + 2];
    std::size_t length = 0;
};

void startReading(TextReader& reader, std::FILE* file);

// Reads the next line into reader.line; false when no line can be read.
bool readLine(TextReader& reader);

inline std::string_view currentLine(const TextReader& r) { return {r.line, r.length}; }

// Buffered text-mode writer.  A failed write is remembered, never retried:
// the caller examines `failed` once the file is complete.
struct TextWriter {
    std::FILE* file = nullptr;
    char buffer[kReadBlock];
    std::size_t used = 0;
    bool failed = false;
    // Bytes the file may still take; fault tests lower it to stand for a full disk.
    std::size_t budget = SIZE_MAX;
};

void startWriting(TextWriter& writer, std::FILE* file);
void writeText(TextWriter& writer, const char* bytes, std::size_t count);
void writeText(TextWriter& writer, std::string_view text);
void writeChar(TextWriter& writer, char c);
void writeFormatted(TextWriter& writer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Hands the buffered bytes to the file and flushes it; false on any failure.
bool flushWriter(TextWriter& writer);

}  // namespace dxftzp
