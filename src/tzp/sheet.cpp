/*
 * Fills a Sheet, the picture's common input, either from an already decoded Drawing or by parsing
 * the text listing. The Drawing path copies record by record and checks nothing. The listing path
 * runs a single cursor, Rows, over the bytes: next() selects a row, the field readers consume it
 * from left to right, and endOfRow() rejects leftovers. Any fault is thrown as a ReadError with
 * byte offset and row number, which ends the parse at once; decodeListing runs the parse inside
 * readCatchingFault.
 */
#include "tzp/sheet.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tzp {

// Records keep their order and number, so the point indexes in lines and the line indexes in arcs
// carry over without remapping.
Sheet sheetOf(const Drawing& d) {
    Sheet s;
    s.form = SheetForm::Encoded;
    s.project = d.project;
    s.scale = scaleOf(d.frame);
    s.levels = d.levels;
    s.points.reserve(d.points.size());
    for (const Point& p : d.points)
        s.points.push_back({p.type, static_cast<double>(p.x), static_cast<double>(p.y)});
    s.lines.reserve(d.lines.size());
    for (const Line& l : d.lines) s.lines.push_back({l.level, 0, l.from, l.to});
    s.arcs.reserve(d.arcs.size());
    for (const Arc& a : d.arcs) s.arcs.push_back({a.line, static_cast<double>(a.value)});
    return s;
}

namespace {

const std::string_view kPointTitle = "* Punkte";
const std::string_view kLineTitle = "* Linien";
const std::string_view kArcTitle = "* Kreisb\x94gen";  // code page 850, as dxf-tzp writes it

// One row of the listing at a time; fields are separated by blanks.
struct Rows {
    // A view, not a copy: the caller's bytes must outlive the reading.
    std::string_view bytes;
    std::size_t pos = 0;     // the start of the next row
    std::size_t rowEnd = 0;  // the end of the current row, before its line end
    std::size_t field = 0;   // where the next field of the current row is looked for
    std::size_t rowNumber = 0;
    std::size_t tokenAt = 0;  // where the last field read begins

    [[noreturn]] void fail(std::size_t at, const std::string& reason) const {
        throw ReadError{at, "Zeile " + std::to_string(rowNumber) + ": " + reason};
    }

    bool atEnd() const { return pos >= bytes.size(); }

    // The next row, without its line end (CR LF or LF).
    std::string_view next() {
        std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string_view::npos) {
            // The unfinished row counts too, so the message names it and not the row before.
            ++rowNumber;
            fail(bytes.size(), "die Datei endet ohne Zeilenende");
        }
        // The test lf > pos keeps an empty first row from looking at a byte before the start of
        // the data.
        std::size_t end = lf > pos && bytes[lf - 1] == '\r' ? lf - 1 : lf;
        field = pos;
        rowEnd = end;
        pos = lf + 1;
        ++rowNumber;
        return bytes.substr(field, end - field);
    }

    // The next field's bytes and where it begins.
    std::string_view token(const char* what, std::size_t& at) {
        while (field < rowEnd && bytes[field] == ' ') ++field;
        // Kept after the call because index() and reference() judge the value only once whole()
        // has returned, and still report the field's first byte.
        at = tokenAt = field;
        while (field < rowEnd && bytes[field] != ' ') ++field;
        if (at == field) fail(at, std::string(what) + " fehlt");
        return bytes.substr(at, field - at);
    }

    uint32_t whole(const char* what, uint32_t maximum) {
        std::size_t at = 0;
        std::string_view t = token(what, at);
        uint64_t v = 0;
        for (char c : t) {
            // Testing v before the next digit is added keeps it far below the 64-bit limit however
            // long the field is. With maximum 255, "2560" fails here at its last digit, while
            // "256" leaves the loop and is caught by the check after it.
            if (c < '0' || c > '9' || v > maximum)
                fail(at, std::string(what) + " ist keine ganze Zahl bis " +
                             std::to_string(maximum) + ": " + std::string(t));
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        if (v > maximum)
            fail(at, std::string(what) + " ist größer als " + std::to_string(maximum) + ": " +
                         std::string(t));
        return static_cast<uint32_t>(v);
    }

    // A number as "%10.3f" writes it: an optional minus, digits, a point, digits.
    double decimal(const char* what) {
        std::size_t at = 0;
        std::string_view t = token(what, at);
        std::size_t before = 0, after = 0;
        bool point = false, ok = true;
        for (std::size_t k = !t.empty() && t[0] == '-' ? 1 : 0; k < t.size(); ++k) {
            if (t[k] >= '0' && t[k] <= '9')
                ++(point ? after : before);
            else if (t[k] == '.' && !point)
                point = true;
            else
                ok = false;
        }
        // Digits are required on both sides of the point, so "5", ".5" and "1e3" are all refused,
        // although strtod would accept them.
        if (!ok || before == 0 || !point || after == 0)
            fail(at, std::string(what) + " ist keine Dezimalzahl: " + std::string(t));
        return std::strtod(std::string(t).c_str(), nullptr);
    }

    // The record's own index: the rows of a section count from 0.
    void index(std::size_t expected, const char* what) {
        // The full 32-bit range is allowed here so that a wrong index gets the message naming the
        // expected number.
        uint32_t i = whole(what, 0xFFFFFFFFu);
        if (i != expected)
            fail(tokenAt, std::string(what) + " " + std::to_string(i) + " statt " +
                              std::to_string(expected));
    }

    // An index that must refer to one of `count` records.
    uint32_t reference(const char* what, std::size_t count, const char* counted) {
        uint32_t i = whole(what, 0xFFFFFFFFu);
        // With a count of 0 every index fails, so a line row cannot follow an empty point section.
        if (i >= count)
            fail(tokenAt, std::string(what) + " " + std::to_string(i) + " gibt es nicht (" +
                              std::to_string(count) + " " + counted + ")");
        return i;
    }

    void endOfRow() {
        while (field < rowEnd && bytes[field] == ' ') ++field;
        if (field < rowEnd) fail(field, "weitere Zeichen nach dem letzten Feld");
    }
};

void expectTitle(Rows& r, std::string_view title) {
    // Taken before next() moves pos on, so that the error points at the row where the title should
    // begin.
    std::size_t at = r.pos;
    if (r.atEnd()) {
        ++r.rowNumber;
        // Six characters after "* " give "Kreisb" for the arc title, stopping just before its code
        // page 850 byte.
        r.fail(at, "die Datei endet vor der Überschrift " + std::string(title.substr(2, 6)) + "…");
    }
    if (r.next() != title)
        r.fail(at, "Überschrift \"" + std::string(title.substr(0, 8)) + "…\" erwartet");
}

// Whether the next row is a title (or the file ends): the section before it is done.
bool sectionEnds(const Rows& r) {
    return r.atEnd() || r.bytes[r.pos] == '*';
}

// The sections must come in this order: references are checked against the records read so far, so
// points have to be complete before lines, and lines before arcs.
void readListing(Rows& r, Sheet& s) {
    expectTitle(r, kPointTitle);
    while (!sectionEnds(r)) {
        r.next();
        r.index(s.points.size(), "Punktnummer");
        // Checked like the other fields but not stored.
        r.whole("Reservefeld", 255);
        SheetPoint p;
        p.type = r.whole("Punktart", 255);
        // The listing puts y before x.
        p.y = r.decimal("y-Koordinate");
        p.x = r.decimal("x-Koordinate");
        r.endOfRow();
        s.points.push_back(p);
    }
    expectTitle(r, kLineTitle);
    while (!sectionEnds(r)) {
        r.next();
        r.index(s.lines.size(), "Liniennummer");
        SheetLine l;
        l.level = r.whole("Ebene", 255);
        l.lineType = r.whole("Linienart", 255);
        l.from = r.reference("Anfangspunkt", s.points.size(), "Punkte");
        l.to = r.reference("Endpunkt", s.points.size(), "Punkte");
        r.endOfRow();
        s.lines.push_back(l);
    }
    expectTitle(r, kArcTitle);
    // Nothing may follow the arcs, so a further title row is read as an arc row and fails at its
    // index.
    while (!r.atEnd()) {
        r.next();
        r.index(s.arcs.size(), "Bogennummer");
        SheetArc a;
        a.line = r.reference("Linie des Bogens", s.lines.size(), "Linien");
        if (!s.arcs.empty() && a.line <= s.arcs.back().line)
            r.fail(r.tokenAt, "Linie des Bogens " + std::to_string(a.line) +
                                  " folgt nicht auf die des vorigen Bogens (" +
                                  std::to_string(s.arcs.back().line) + ")");
        a.value = r.decimal("Bogenwert");
        r.endOfRow();
        s.arcs.push_back(a);
    }
}

}  // namespace

bool looksLikeListing(std::string_view bytes) {
    // Only the title's bytes are compared, not its line end; shorter input simply compares
    // unequal.
    return bytes.substr(0, kPointTitle.size()) == kPointTitle;
}

bool decodeListing(std::string_view bytes, Sheet& sheet, ReadError& error) {
    // Old records must go first, since row indexes are checked against the vectors' sizes. After a
    // failure the sheet still holds the rows read before the fault.
    sheet = Sheet{};
    sheet.form = SheetForm::Listing;
    Rows rows{bytes};
    return readCatchingFault([&] { readListing(rows, sheet); }, error);
}

}  // namespace tzp
