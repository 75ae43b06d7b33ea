#include "io/line_reader.h"

#include <cstring>

namespace dxftzp {

void startReading(TextReader& r, std::FILE* file) {
    r.file = file;
    r.pos = r.end = 0;
    r.blockOffset = 0;
    r.lineEnds = 0;
    r.atEnd = (file == nullptr);
    r.length = 0;
    r.line[0] = '\0';
}

bool readNextBlock(TextReader& r) {
    if (r.atEnd) return false;
    std::size_t n = std::fread(r.block, 1, sizeof r.block, r.file);
    if (n == 0) {
        r.atEnd = true;
        return false;
    }
    if (r.tee != nullptr && std::fwrite(r.block, 1, n, r.tee) != n) r.teeFailed = true;
    r.blockOffset += r.end;
    r.pos = 0;
    r.end = n;
    return true;
}

namespace {

// Appends raw bytes of the current line, keeping only the first kMaxLineChars.
void keep(TextReader& r, const char* from, std::size_t count, std::size_t& rawLength) {
    if (rawLength < kMaxLineChars) {
        std::size_t room = kMaxLineChars - rawLength;
        std::size_t take = count < room ? count : room;
        std::memcpy(r.line + rawLength, from, take);
    }
    rawLength += count;
}

}  // namespace

bool readAnyLine(TextReader& r) {
    r.lineEnds = 0;       // pos moves on, and the block may be read anew
    std::size_t raw = 0;  // raw bytes of this line before its LF
    char lastRaw = 0;
    bool hasLineEnd = false;
    for (;;) {
        if (r.pos == r.end && !readNextBlock(r)) break;
        const char* start = r.block + r.pos;
        std::size_t avail = r.end - r.pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
        std::size_t span = lf ? static_cast<std::size_t>(lf - start) : avail;
        const char* eofMark = static_cast<const char*>(std::memchr(start, 0x1A, span));
        if (eofMark != nullptr) {
            std::size_t before = static_cast<std::size_t>(eofMark - start);
            keep(r, start, before, raw);
            r.atEnd = true;
            r.pos = r.end;
            break;
        }
        keep(r, start, span, raw);
        if (span > 0) lastRaw = start[span - 1];
        if (lf != nullptr) {
            r.pos += span + 1;
            hasLineEnd = true;
            break;
        }
        r.pos = r.end;
    }
    if (raw == 0 && !hasLineEnd) return false;
    std::size_t length = raw < kMaxLineChars ? raw : kMaxLineChars;
    // CR LF is one line end; the CR is among the kept bytes only when the line fits.
    if (hasLineEnd && lastRaw == '\r' && raw <= kMaxLineChars) --length;
    if (hasLineEnd) r.line[length++] = '\n';
    r.line[length] = '\0';
    r.length = std::strlen(r.line);
    return true;
}

bool readWholeText(std::FILE* file, std::string& text) {
    text.clear();
    char block[1 << 14];
    bool pendingCr = false;  // a CR at the end of a block waits for the next byte
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            char c = block[i];
            if (c == 0x1A) {
                if (pendingCr) text += '\r';
                return true;
            }
            if (pendingCr && c != '\n') text += '\r';
            pendingCr = (c == '\r');
            if (!pendingCr) text += c;
        }
    }
    if (pendingCr) text += '\r';
    return std::ferror(file) == 0;
}

}  // namespace dxftzp
