// The line reader of the text files the user names (drawing, settings).
//
// The converter performs the translation of a DOS text file itself, on every
// platform: CR LF is delivered as one "\n", a CR not followed by LF stays an
// ordinary character, and a byte 0x1A ends the file.  A line is always one
// line, however long: its first kMaxLineChars characters are kept, followed
// by its line end; the rest up to the line end is dropped.  Lines are read
// from large blocks; only this unit reads the file.
//
// Callers guarantee that the file stays open while lines are read, and take
// `line` as valid only until the next line is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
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
    uint64_t blockOffset = 0;  // the offset in the file of block[0]
    bool atEnd = false;        // end of file, a read error, or a 0x1A seen
    // The line ends found ahead: bit i stands for an LF at block[window + i]
    // that no line has taken yet, and only LFs before the window's first 0x1A
    // or NUL are noted.  While any bit is set, pos is the start of the line
    // that ends at the lowest one.  Zero when nothing is known ahead.
    uint64_t lineEnds = 0;
    std::size_t window = 0;
    // The current line: at most kMaxLineChars characters, its "\n" when it had
    // one, then a NUL.  `length` stops at an embedded NUL, as a C string does.
    char line[kMaxLineChars + 2];
    std::size_t length = 0;
};

void startReading(TextReader& reader, std::FILE* file);

// Reads the next raw block of the file into `block` (pos 0, no translation):
// false when the file has no byte left.  For readers of the raw bytes (the
// binary form of a drawing), which keep the unread rest of a block themselves.
bool readNextBlock(TextReader& reader);

constexpr std::size_t kWindow = 64;

// The fields of the reader that taking a plain line moves.  A loop that
// takes many lines holds a copy (holdCursor), which the compiler keeps in
// registers across the calls in between, and hands it back (releaseCursor)
// before anything else reads from the reader.
struct LineCursor {
    char* block;
    std::size_t pos, end, window;
    uint64_t lineEnds;
};

inline LineCursor holdCursor(TextReader& r) {
    return {r.block, r.pos, r.end, r.window, r.lineEnds};
}

inline void releaseCursor(TextReader& r, const LineCursor& c) {
    r.pos = c.pos;
    r.window = c.window;
    r.lineEnds = c.lineEnds;
}

// Notes the line ends of the kWindow bytes from pos, all of them inside the
// block, up to the first 0x1A or NUL among them; false when no line ends
// there (the line is long, stops early or meets the end of the block).
inline bool scanWindow(LineCursor& r) {
    if (r.end - r.pos < kWindow) return false;
    const char* p = r.block + r.pos;
    uint64_t lf = 0, stops = 0;
#if defined(__SSE2__)
    const __m128i lfByte = _mm_set1_epi8('\n'), eofMark = _mm_set1_epi8(0x1A),
                  zero = _mm_setzero_si128();
    __m128i stopBytes[kWindow / 16], anyStop = zero;
    for (unsigned piece = 0; piece < kWindow / 16; ++piece) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * piece));
        unsigned lfBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lfByte)));
        lf |= static_cast<uint64_t>(lfBits) << (16 * piece);
        stopBytes[piece] =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, eofMark), _mm_cmpeq_epi8(bytes, zero));
        anyStop = _mm_or_si128(anyStop, stopBytes[piece]);
    }
    // A 0x1A or a NUL is rare: the bits of the stops are gathered only when there is one.
    if (_mm_movemask_epi8(anyStop) != 0) {
        for (unsigned piece = 0; piece < kWindow / 16; ++piece)
            stops |=
                static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(stopBytes[piece])))
                << (16 * piece);
    }
#else
    for (unsigned i = 0; i < kWindow; ++i) {
        lf |= static_cast<uint64_t>(p[i] == '\n') << i;
        stops |= static_cast<uint64_t>(p[i] == 0x1A || p[i] == '\0') << i;
    }
#endif
    // The bits below the first stop; all of them when there is none.
    lf &= (stops & (0 - stops)) - 1;
    r.window = r.pos;
    r.lineEnds = lf;
    return lf != 0;
}

// The common line: it lies whole in the current block, at most kWindow - 1
// bytes before its LF, with no 0x1A and no NUL.  On success `text` is its
// start, `span` the number of bytes before the LF (a CR among them), and the
// line is taken.  Only the bytes up to the LF are of the line.  False leaves
// the line to readAnyLine.
inline bool takePlainLine(LineCursor& r, char*& text, std::size_t& span) {
    uint64_t ends = r.lineEnds;
    if (ends == 0) {
        if (!scanWindow(r)) return false;
        ends = r.lineEnds;
    }
    std::size_t lf = r.window + static_cast<std::size_t>(__builtin_ctzll(ends));
    text = r.block + r.pos;
    span = lf - r.pos;
    r.pos = lf + 1;
    r.lineEnds = ends & (ends - 1);
    return true;
}

// Any line takePlainLine leaves: across blocks, long, with a 0x1A or a NUL,
// or the last of the file.  False when no line can be read.
bool readAnyLine(TextReader& reader);

// Reads the next line into reader.line; false when no line can be read.
inline bool readLine(TextReader& r) {
    char* text;
    std::size_t span;
    LineCursor cursor = holdCursor(r);
    if (takePlainLine(cursor, text, span)) {
        releaseCursor(r, cursor);
        std::size_t length = span;
        if (length > 0 && text[length - 1] == '\r') --length;  // CR LF is one line end
        std::memcpy(r.line, text, length);
        r.line[length] = '\n';
        r.line[length + 1] = '\0';
        r.length = length + 1;
        return true;
    }
    return readAnyLine(r);
}
static_assert(kWindow <= kMaxLineChars, "a line found in a window keeps all its characters");

inline std::string_view currentLine(const TextReader& r) {
    return {r.line, r.length};
}

// The whole text of `file` from where it stands, as text mode reads it: CR LF
// as one "\n", a CR not followed by LF as it is, and nothing from a 0x1A on;
// lines whole, however long.  False on a read error.
bool readWholeText(std::FILE* file, std::string& text);

}  // namespace dxftzp
