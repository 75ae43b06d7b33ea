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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The common line, found where it lies in the current block: its LF is at
// most kMaxLineChars bytes away (a CR before it counted among them), no 0x1A
// and no NUL come before it, and every 16-byte piece up to it lies inside the
// block.  One 16-byte scan finds all three bytes at once.  On success `span`
// is the number of bytes before the LF and nothing is taken yet; false
// leaves the line to readLine.  Only the bytes up to the LF are of the line.
inline bool findPlainLine(const TextReader& r, std::size_t& span) {
#if defined(__SSE2__)
    const char* start = r.block + r.pos;
    const char* blockEnd = r.block + r.end;
    const __m128i lf = _mm_set1_epi8('\n'), eofMark = _mm_set1_epi8(0x1A), zero = _mm_setzero_si128();
    for (std::size_t offset = 0; offset < kMaxLineChars; offset += 16) {
        const char* p = start + offset;
        if (blockEnd - p < 16) return false;
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, lf),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, eofMark), _mm_cmpeq_epi8(bytes, zero)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask == 0) continue;
        std::size_t at = offset + static_cast<std::size_t>(__builtin_ctz(mask));
        if (start[at] != '\n' || at > kMaxLineChars) return false;
        span = at;
        return true;
    }
    return false;
#else
    (void)r;
    (void)span;
    return false;
#endif
}

// Takes the line that findPlainLine found, without reading it.
inline void passPlainLine(TextReader& r, std::size_t span) { r.pos += span + 1; }

// Any line findPlainLine leaves: across blocks, long, with a 0x1A or a NUL,
// or the last of the file.  False when no line can be read.
bool readAnyLine(TextReader& reader);

// Reads the next line into reader.line; false when no line can be read.
inline bool readLine(TextReader& r) {
#if defined(__SSE2__)
    std::size_t span;
    if (r.pos < r.end && findPlainLine(r, span)) {
        // The line buffer takes whole 16-byte pieces, all of them scanned
        // inside the block: kMaxLineChars + 2 is a multiple of 16.
        const char* start = r.block + r.pos;
        for (std::size_t offset = 0; offset <= span; offset += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r.line + offset),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + offset)));
        std::size_t length = span;
        if (length > 0 && start[length - 1] == '\r') --length;  // CR LF is one line end
        r.line[length] = '\n';
        r.line[length + 1] = '\0';
        r.length = length + 1;
        passPlainLine(r, span);
        return true;
    }
#endif
    return readAnyLine(r);
}
static_assert((kMaxLineChars + 2) % 16 == 0, "the line buffer takes whole 16-byte pieces");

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
