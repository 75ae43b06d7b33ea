/*
 * Turns the settings lines into entries of the mapping tables. Each line is parsed into a record,
 * its numbers are held against the limits, and only then is an entry added and named. After that
 * the same record is judged for completeness, so a line that breaks a limit ends the run before it
 * can be listed as incomplete. A record's name is a view into the line it was parsed from, so the
 * record must be used up before the next line is read.
 */
#include "base/chars.h"
#include "settings/settings_file.h"

namespace dxftzp {

namespace {

// One "%03u" field: white space skipped, then at most 3 characters of an
// optional sign and digits.  A negative number wraps around, as in C.
bool scanNumber(const char*& p, uint32_t& value) {
    while (isBlank(*p)) ++p;
    const char* q = p;
    // The sign uses up one of the three characters. "1234" gives 123 and leaves "4" to the next
    // field; "-123" gives -12 and leaves "3".
    int width = 3;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = (*q++ == '-');
        --width;
    }
    uint32_t v = 0;
    int digits = 0;
    while (digits < width && isDigit(*q)) v = v * 10 + static_cast<uint32_t>(*q++ - '0'), ++digits;
    // A sign alone is no number. The value stays untouched, and only the white space before it has
    // been passed over.
    if (digits == 0) return false;
    // "-5" becomes 4294967291, which the limit test then refuses; "-0" is plain 0.
    value = negative ? 0u - v : v;
    p = q;
    return true;
}

// The name: the rest of the line after white space, without trailing white space.
bool scanName(const char* p, std::string_view& name) {
    name = nameAsRead(p);
    return !name.empty();
}

int numbersOf(char kind) {
    switch (kind) {
        case 'E':
            return 3;
        case 'L':
        case 'B':
        case 'P':
            return 1;
        default:
            return 0;  // 'A' has a name only
    }
}

bool isRecordKind(char kind) {
    return kind == 'A' || numbersOf(kind) > 0;
}

}  // namespace

// Blanks inside the name stay, and text of blanks alone gives an empty view. The length is not cut
// here.
std::string_view nameAsRead(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

SettingsRecord parseSettingsLine(const char* line) {
    SettingsRecord r{};
    // Only the very first character decides: an indented "E" is a comment, while a sentence
    // beginning with "E" is a record without numbers and still takes an entry.
    if (!isRecordKind(line[0])) return r;
    int wanted = numbersOf(line[0]);
    r.kind = line[0];
    const char* p = line + 1;
    for (int i = 0; i < wanted; ++i) {
        // The numbers not reached stay 0 from the initialisation: "E 5 2 x" gives 5, 2, 0 with
        // fieldsRead 2, and "x" is not taken as the name.
        if (!scanNumber(p, r.numbers[i])) return r;
        ++r.fieldsRead;
    }
    if (r.kind != 'P' && scanName(p, r.name)) ++r.fieldsRead;
    return r;
}

namespace {

struct LimitCheck {
    Console& console;
    int lineNumber;
    int32_t formatVersion;
    void test(uint32_t value, uint32_t maximum, const char* noun) const {
        // The maximum itself is allowed: with 99, a 99 passes and 100 ends the run.
        if (value > maximum) {
            MessageArgs a;
            a.number = lineNumber;
            a.text = noun;
            a.count = static_cast<unsigned>(formatVersion);
            exitWithMessage(console, kMsgLimitExceeded, a);
        }
    }
};

void storeRecord(const SettingsRecord& r, MappingTables& t, const VersionLimits& lim,
                 const LimitCheck& check) {
    // True only when the name was read too: 4 fields against 3 numbers for E, 1 against 0 for A.
    // Otherwise the entry is added without its name being set.
    bool named = r.fieldsRead > numbersOf(r.kind);
    switch (r.kind) {
        case 'E': {
            check.test(r.numbers[0], lim.maxLevel, "Ebenen");
            check.test(r.numbers[1], lim.maxLineType, "Linienarten");
            check.test(r.numbers[2], lim.maxColour, "Farben");
            LayerEntry& e = addLayer(t, check.console);
            e.level = r.numbers[0];
            e.lineType = r.numbers[1];
            e.colour = r.numbers[2];
            if (named) setEntryName(e.name, r.name);
            break;
        }
        case 'L': {
            check.test(r.numbers[0], lim.maxLineType, "Linienarten");
            LineTypeEntry& e = addLineType(t, check.console);
            e.lineType = r.numbers[0];
            if (named) setEntryName(e.name, r.name);
            break;
        }
        case 'B': {
            check.test(r.numbers[0], lim.maxPointType, "Punktarten");
            BlockEntry& e = addBlock(t, check.console);
            e.pointType = r.numbers[0];
            if (named) setEntryName(e.name, r.name);
            break;
        }
        case 'A': {
            // Blocks whose geometry is wanted share the block table's capacity.
            GeometryBlockEntry& e = addGeometryBlock(t, check.console);
            if (named) setEntryName(e.name, r.name);
            break;
        }
        case 'P':
            // The P record is limited like a block's point type: only values
            // up to the maximum give a sound attribute byte in the file.
            check.test(r.numbers[0], lim.maxPointType, "Punktarten");
            // A P without a number leaves the value of an earlier P in force; of several with
            // numbers, the last one counts.
            if (r.fieldsRead > 0) t.pointTypeForPoints = r.numbers[0];
            break;
        default:
            break;
    }
}

}  // namespace

bool saysLessThanARecord(const char* line, const SettingsRecord& record) {
    if (record.kind != 0) {
        // Four fields for E, two for L and B, one for A (its name) and one for P (its number).
        int fields = numbersOf(record.kind) + (record.kind == 'P' ? 0 : 1);
        return record.fieldsRead < fields;
    }
    // A record in lower case: e, l, b or p, then what reads as its first number.
    char kind = line[0];
    if (kind != 'e' && kind != 'l' && kind != 'b' && kind != 'p') return false;
    const char* p = line + 1;
    uint32_t number = 0;
    // "l 5 WALL" is reported, "layer 5" is not, since a letter follows the "l".
    return scanNumber(p, number);
}

namespace {

void keepIncomplete(IncompleteLines& lines, int number, const TextReader& reader) {
    // With 23 such lines, the first 20 are kept and others becomes 3.
    if (lines.kept == kIncompleteLinesKept) {
        ++lines.others;
        return;
    }
    std::string_view text(reader.line, reader.length);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    IncompleteLine& l = lines.lines[lines.kept++];
    l.number = number;
    l.length = static_cast<uint16_t>(text.size());
    // The text is copied without a closing NUL, so length alone marks its end.
    text.copy(l.text, text.size());
}

}  // namespace

void readSettingsFile(TextReader& reader, MappingTables& t, const VersionLimits& limits,
                      int32_t formatVersion, Console& console, IncompleteLines* incomplete) {
    // Comment lines are counted as well, so the number matches the line's place in the file.
    int lineNumber = 1;
    while (readLine(reader)) {
        SettingsRecord r = parseSettingsLine(reader.line);
        storeRecord(r, t, limits, LimitCheck{console, lineNumber, formatVersion});
        if (incomplete != nullptr && saysLessThanARecord(reader.line, r))
            keepIncomplete(*incomplete, lineNumber, reader);
        ++lineNumber;
    }
}

}  // namespace dxftzp
