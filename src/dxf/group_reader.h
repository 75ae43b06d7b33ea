// The group reader: the drawing as group pairs, each a code line and the
// value line after it.
//
// A value line that the caller does not want (by its group code) is passed
// over without being read.  A line that lies whole in the read block is
// handed on where it lies, its CR LF made the single "\n" in the block
// itself; any other line goes through readAnyLine, the one slow path, and is
// handed on in the reader's line buffer.  A file with an odd number of lines
// ends after its last code line.
//
// The reader's place is held in the GroupReader, apart from the TextReader,
// so that a loop over the pairs keeps it in registers across the handlers it
// calls.  Callers guarantee: the TextReader is not read otherwise between
// startGroups and finishGroups, and a pair stays valid only until the next
// call of nextPair.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dxf/group_pair.h"
#include "dxf/numbers.h"
#include "io/line_reader.h"

namespace dxftzp {

struct GroupReader {
    TextReader* reader;
    LineCursor at;
};

inline GroupReader startGroups(TextReader& reader) {
    return {&reader, holdCursor(reader)};
}

// Hands the reader's place back to the TextReader.
inline void finishGroups(GroupReader& g) {
    releaseCursor(*g.reader, g.at);
}

// The slow path: the next line read by readAnyLine into the reader's buffer.
inline bool takeAnyLine(GroupReader& g) {
    releaseCursor(*g.reader, g.at);
    bool read = readAnyLine(*g.reader);
    g.at = holdCursor(*g.reader);
    return read;
}

// The bytes of the buffered line before its line end.
inline std::size_t bufferedSpan(const TextReader& r) {
    return r.length > 0 && r.line[r.length - 1] == '\n' ? r.length - 1 : r.length;
}

inline bool nextCode(GroupReader& g, int32_t& code) {
    char* text;
    std::size_t span;
    if (takePlainLine(g.at, text, span)) {
        code = parseGroupCode(text, span);
        return true;
    }
    if (!takeAnyLine(g)) return false;
    code = parseGroupCode(g.reader->line, bufferedSpan(*g.reader));
    return true;
}

inline bool skipValue(GroupReader& g) {
    char* text;
    std::size_t span;
    return takePlainLine(g.at, text, span) || takeAnyLine(g);
}

inline bool nextValue(GroupReader& g, GroupPair& pair) {
    char* text;
    std::size_t span;
    if (takePlainLine(g.at, text, span)) {
        // CR LF is one line end: the CR becomes the "\n" where it lies.
        pair.valueLine = text;
        pair.length = span + 1;
        if (span > 0 && text[span - 1] == '\r') {
            text[span - 1] = '\n';
            pair.length = span;
        }
        return true;
    }
    if (!takeAnyLine(g)) return false;
    pair.valueLine = g.reader->line;
    pair.length = g.reader->length;
    return true;
}

// The next pair whose code `wanted(code)` accepts; false at the end of the
// drawing.
template <class Wanted>
inline bool nextPair(GroupReader& g, Wanted&& wanted, GroupPair& pair) {
    int32_t code;
    for (;;) {
        if (!nextCode(g, code)) return false;
        if (wanted(code)) break;
        if (!skipValue(g)) return false;
    }
    pair.code = code;
    return nextValue(g, pair);
}

}  // namespace dxftzp
