// The text-mode writer of the files the run writes for the user (settings,
// TZP file): every "\n" becomes CR LF, every other byte is written unchanged.
//
// Callers guarantee that the file stays open until flushWriter; a failed write
// is remembered, never retried, and the caller examines `failed` (or the
// answer of flushWriter) once the file is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace dxftzp {

constexpr std::size_t kWriteBlock = 1 << 16;

// Buffered text-mode writer.  A failed write is remembered, never retried:
// the caller examines `failed` once the file is complete.
struct TextWriter {
    std::FILE* file = nullptr;
    char buffer[kWriteBlock];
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
