/*
 * Decodes a TZP byte stream into a Drawing in one forward pass, with a single Cursor handed from
 * section to section. decodeTzp takes header, level list, points and then the optional lines and
 * arcs in the order of the file, which the checks depend on: a line's ends are tested against the
 * points already stored, an arc against the lines already stored. The first fault is thrown as a
 * ReadError with its byte offset, and readCatchingFault turns it into a false return.
 */
#include "tzp/tzp_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tzp {

namespace {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...) {
    char text[256];
    va_list list;
    va_start(list, pattern);
    std::vsnprintf(text, sizeof text, pattern, list);
    va_end(list);
    return text;
}

struct Cursor {
    std::string_view bytes;
    // Never beyond bytes.size(), since it moves on only over bytes already found to be there. The
    // unsigned subtraction in need() relies on that.
    std::size_t pos = 0;

    bool atEnd() const { return pos >= bytes.size(); }
    // Does not check for the end, so need(1) comes first. The cast keeps bytes from 0x80 up
    // positive where char is signed, for the comparisons with tags and digits.
    unsigned char peek() const { return static_cast<unsigned char>(bytes[pos]); }

    [[noreturn]] void fail(std::size_t at, std::string reason) const {
        throw ReadError{at, std::move(reason)};
    }

    // The file ends where `what` should stand.
    void need(std::size_t count, const char* what) const {
        if (bytes.size() - pos < count)
            fail(bytes.size(), format("die Datei endet vorzeitig (erwartet: %s)", what));
    }

    void expectByte(unsigned char wanted, const char* what) {
        need(1, what);
        if (peek() != wanted) fail(pos, format("%s erwartet, 0x%02X gelesen", what, peek()));
        ++pos;
    }

    void lineBreak(const char* what) {
        need(2, what);
        if (peek() != '\r' || static_cast<unsigned char>(bytes[pos + 1]) != '\n')
            fail(pos, format("%s (CR LF) erwartet, 0x%02X gelesen", what, peek()));
        pos += 2;
    }

    void tagLine(unsigned char tag, const char* what) {
        expectByte(tag, what);
        lineBreak("Zeilenende nach der Kennung");
    }

    // An attribute byte: a number from 0 to 99, plus 50.
    uint32_t attribute(const char* what) {
        need(1, what);
        unsigned char b = peek();
        if (!isDigitByte(b))
            fail(pos, format("%s: Byte 0x%02X ist keine Zahl von 0 bis 99", what, b));
        ++pos;
        // The byte 0x32 (50) gives 0 and 0x95 (149) gives 99.
        return b - 50u;
    }

    uint32_t triple(const char* what) {
        need(3, what);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        uint32_t value = 0;
        if (!decodeTriple(p, value)) {
            std::size_t bad = isDigitByte(p[1]) ? pos + 2 : pos + 1;
            fail(bad, format("%s: Byte 0x%02X ist keine Ziffer (0x32 bis 0x95)", what,
                             static_cast<unsigned char>(bytes[bad])));
        }
        pos += 3;
        return value;
    }

    // A triple that must be `wanted`.
    uint32_t tripleOf(uint32_t wanted, const char* what) {
        // Kept because triple() moves on past the number; a fault is to name its first byte.
        std::size_t at = pos;
        uint32_t value = triple(what);
        if (value != wanted) fail(at, format("%s ist %u statt %u", what, value, wanted));
        return value;
    }

    // A triple that must not exceed `maximum`.
    uint32_t tripleUpTo(uint32_t maximum, const char* what) {
        std::size_t at = pos;
        uint32_t value = triple(what);
        if (value > maximum) fail(at, format("%s %u ist größer als %u", what, value, maximum));
        return value;
    }

    // A triple that must be an index below `count`.
    uint32_t index(std::size_t count, const char* what, const char* counted) {
        std::size_t at = pos;
        uint32_t value = triple(what);
        // With three points the indices 0 to 2 pass; with none, every index fails. An index stored
        // after this check can be used on its vector directly.
        if (value >= count)
            fail(at, format("%s %u gibt es nicht (%zu %s)", what, value, count, counted));
        return value;
    }

    // The bytes up to the next CR LF, which is passed over.
    std::string_view restOfLine(const char* what) {
        // Only the pair ends the line: a CR or LF by itself stays in the text, and a pair right at
        // pos gives an empty text. The result points into the input, so the callers copy it into a
        // string.
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string_view::npos)
            fail(bytes.size(), format("die Datei endet vorzeitig (%s ohne Zeilenende)", what));
        std::string_view text = bytes.substr(pos, end - pos);
        pos = end + 2;
        return text;
    }
};

void readHeader(Cursor& c, Drawing& d) {
    // Tested before the first tag so that a text listing gets a message of its own. On input
    // shorter than eight bytes substr returns what there is.
    if (c.bytes.substr(0, 8) == "* Punkte")
        c.fail(0, "die Datei ist eine Textausgabe (dxf-tzp -t), keine codierte TZP-Datei");
    c.tagLine(kOpeningTag, "Kennung 0x1A des Eröffnungssatzes");
    c.expectByte(kOpeningData, "Datenbyte '=' des Eröffnungssatzes");
    c.lineBreak("Zeilenende nach dem Eröffnungssatz");
    c.tagLine(kProjectTag, "Kennung 0x14 des Projektsatzes");
    d.project = std::string(c.restOfLine("Projektname"));
    c.tagLine(kFrameTag, "Kennung 0x15 des Rahmensatzes");
    d.frame.rangeX = c.tripleOf(kCoordinateRange, "Koordinatenbereich x");
    d.frame.rangeY = c.tripleOf(kCoordinateRange, "Koordinatenbereich y");
    d.frame.scaleWhole = c.triple("Maßstab (ganzer Teil)");
    // At most 65499, which keeps the fraction in scaleOf below 1: whole 2 with fraction 32750 is a
    // scale of 2.5.
    d.frame.scaleFraction = c.tripleUpTo(kCoordinateRange - 1, "Maßstab (Bruchteil)");
    c.lineBreak("Zeilenende nach dem Rahmensatz");
}

void readLevels(Cursor& c, Drawing& d) {
    c.tagLine(kLevelTag, "Kennung 0x19 der Ebenenliste");
    for (;;) {
        c.need(1, "Kennung 0x16 des Punktabschnitts");
        // The tag is left for readPoints to take. It cannot be confused with an entry, whose first
        // byte is at least 0x32.
        if (c.peek() == kPointTag) return;
        LevelEntry e;
        e.level = c.attribute("Ebene in der Ebenenliste");
        e.colour = c.attribute("Farbe in der Ebenenliste");
        e.name = std::string(c.restOfLine("Ebenenzeile"));
        d.levels.push_back(std::move(e));
    }
}

// The records of one section, 30 to a line; `record` reads one.  The section
// ends where a line break stands in place of a record.
template <class ReadRecord>
std::size_t readRecords(Cursor& c, const char* what, ReadRecord record) {
    std::size_t count = 0;
    for (;;) {
        // A full line has its break even when no record follows. After exactly 30 records this
        // takes that break, and the next CR ends the section, left in place for readSections.
        // Without count > 0 a break would be demanded before the first record.
        if (count > 0 && count % kRecordsPerLine == 0) c.lineBreak("Zeilenumbruch nach 30 Sätzen");
        c.need(1, what);
        if (c.peek() == '\r') return count;
        record();
        ++count;
    }
}

void readPoints(Cursor& c, Drawing& d) {
    c.tagLine(kPointTag, "Kennung 0x16 des Punktabschnitts");
    readRecords(c, "Punktsatz oder Zeilenende", [&] {
        Point p;
        p.type = c.attribute("Punktart");
        p.x = c.tripleUpTo(kCoordinateRange, "x-Koordinate");
        // The file counts y from the top: a stored 65490 becomes 10. The limit on the stored value
        // keeps the unsigned subtraction from wrapping.
        p.y = kCoordinateRange - c.tripleUpTo(kCoordinateRange, "y-Koordinate");
        d.points.push_back(p);
    });
}

void readLines(Cursor& c, Drawing& d) {
    std::size_t first = c.pos;
    std::size_t n = readRecords(c, "Liniensatz oder Zeilenende", [&] {
        Line l;
        l.level = c.attribute("Ebene der Linie");
        l.from = c.index(d.points.size(), "Anfangspunkt", "Punkte");
        l.to = c.index(d.points.size(), "Endpunkt", "Punkte");
        d.lines.push_back(l);
    });
    if (n == 0) c.fail(first, "der Linienabschnitt ist leer");
}

void readArcs(Cursor& c, Drawing& d) {
    std::size_t first = c.pos;
    std::size_t n = readRecords(c, "Bogensatz oder Zeilenende", [&] {
        std::size_t at = c.pos;
        Arc a;
        a.line = c.index(d.lines.size(), "Linie des Bogens", "Linien");
        // Strictly increasing line numbers also rule out two arcs for one line. The first arc has
        // nothing to follow.
        if (!d.arcs.empty() && a.line <= d.arcs.back().line)
            c.fail(at, format("Linie des Bogens %u folgt nicht auf die des vorigen Bogens (%u)",
                              a.line, d.arcs.back().line));
        c.need(1, "Vorzeichen des Bogens");
        unsigned char sign = c.peek();
        if (sign != kArcNotNegative && sign != kArcNegative)
            c.fail(c.pos,
                   format("Vorzeichen des Bogens '2' oder '3' erwartet, 0x%02X gelesen", sign));
        ++c.pos;
        int32_t magnitude = static_cast<int32_t>(c.triple("Bogenwert"));
        // Sign '3' with magnitude 250 gives -250; magnitude 0 gives 0 with either sign.
        a.value = sign == kArcNegative ? -magnitude : magnitude;
        d.arcs.push_back(a);
    });
    if (n == 0) c.fail(first, "der Bogenabschnitt ist leer");
}

// After the point section: the line and arc sections when present, then the end record.
void readSections(Cursor& c, Drawing& d) {
    // Each section may come once, and arcs only after lines; a repeated section ends in the fault
    // of the last branch.
    bool linesRead = false, arcsRead = false;
    for (;;) {
        c.lineBreak("Zeilenende vor der nächsten Kennung");
        c.need(1, "Kennung 0x17, 0x18 oder '1'");
        std::size_t at = c.pos;
        unsigned char tag = c.peek();
        if (tag == kLineTag && !linesRead) {
            c.tagLine(kLineTag, "Kennung 0x17");
            readLines(c, d);
            linesRead = true;
        } else if (tag == kArcTag && linesRead && !arcsRead) {
            c.tagLine(kArcTag, "Kennung 0x18");
            readArcs(c, d);
            arcsRead = true;
        } else if (tag == kEndTag) {
            c.tagLine(kEndTag, "Kennung '1' des Endesatzes");
            if (!c.atEnd()) c.fail(c.pos, "nach dem Endesatz folgen weitere Bytes");
            return;
        } else if (tag == kArcTag && !linesRead) {
            c.fail(at, "Bogenabschnitt ohne Linienabschnitt");
        } else {
            const char* expected = arcsRead    ? "Kennung '1' des Endesatzes"
                                   : linesRead ? "Kennung 0x18 oder '1'"
                                               : "Kennung 0x17, 0x18 oder '1'";
            c.fail(at, format("%s erwartet, 0x%02X gelesen", expected, tag));
        }
    }
}

}  // namespace

// Only a ReadError is caught; anything else, such as std::bad_alloc from a growing vector, passes
// on to the caller. On success error keeps its old value.
bool readCatchingFault(const std::function<void()>& read, ReadError& error) {
    try {
        read();
    } catch (ReadError& fault) {
        error = std::move(fault);
        return false;
    }
    return true;
}

bool decodeTzp(std::string_view bytes, Drawing& drawing, ReadError& error) {
    // Records of an earlier call must go first, since the readers append and the index checks use
    // the sizes of these vectors.
    drawing = Drawing{};
    Cursor c{bytes};
    return readCatchingFault(
        [&] {
            readHeader(c, drawing);
            readLevels(c, drawing);
            readPoints(c, drawing);
            readSections(c, drawing);
        },
        error);
}

}  // namespace tzp
