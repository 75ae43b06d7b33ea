/*
 * Text collects in a fixed buffer, each line feed gaining its carriage return on the way in, and
 * leaves it through drain, which keeps the failure flag and the budget. startWriting comes first
 * and flushWriter last, since the tail of the text waits in the buffer until then.
 */
#include "io/text_writer.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace dxftzp {

void startWriting(TextWriter& w, std::FILE* file) {
    w.file = file;
    w.used = 0;
    // A null file counts as failed from the start, so drain never hands it to fwrite.
    w.failed = (file == nullptr);
}

namespace {

void drain(TextWriter& w) {
    if (w.used == 0) return;
    // A block over the budget is refused whole, not written in part.
    if (w.used > w.budget) w.failed = true;
    if (!w.failed && std::fwrite(w.buffer, 1, w.used, w.file) != w.used) w.failed = true;
    if (!w.failed) w.budget -= w.used;
    // Emptied after a failure too, so that later writes still find room; those bytes are dropped.
    w.used = 0;
}

}  // namespace

void writeChar(TextWriter& w, char c) {
    if (w.used + 2 > sizeof w.buffer) drain(w);
    if (c == '\n') w.buffer[w.used++] = '\r';
    w.buffer[w.used++] = c;
}

void writeText(TextWriter& w, const char* bytes, std::size_t count) {
    if (count == 0) return;
    // Doubled, such a text could overflow even an empty buffer, so writeChar makes room as it
    // goes.
    if (count > sizeof w.buffer / 2) {
        for (std::size_t i = 0; i < count; ++i) writeChar(w, bytes[i]);
        return;
    }
    // Room for the worst case, every byte a line end, is made once for the whole text.
    if (w.used + 2 * count > sizeof w.buffer) drain(w);
    char* out = w.buffer + w.used;
    if (std::memchr(bytes, '\n', count) == nullptr) {  // the usual text: nothing to translate
        std::memcpy(out, bytes, count);
        w.used += count;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c == '\n') *out++ = '\r';
        *out++ = c;
    }
    w.used = static_cast<std::size_t>(out - w.buffer);
}

void writeText(TextWriter& w, std::string_view text) {
    writeText(w, text.data(), text.size());
}

void writeFormatted(TextWriter& w, const char* format, ...) {
    char text[512];
    va_list list;
    va_start(list, format);
    va_list again;
    // The first vsnprintf uses up the list, so the second pass needs its own copy.
    va_copy(again, list);
    int n = std::vsnprintf(text, sizeof text, format, list);
    va_end(list);
    if (n < 0) {
        w.failed = true;
    } else if (static_cast<std::size_t>(n) < sizeof text) {
        writeText(w, text, static_cast<std::size_t>(n));
    } else {
        // Rare: huge numbers in fixed notation.  Nothing is cut off.
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        writeText(w, big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

bool flushWriter(TextWriter& w) {
    drain(w);
    if (!w.failed && std::fflush(w.file) != 0) w.failed = true;
    return !w.failed;
}

}  // namespace dxftzp
