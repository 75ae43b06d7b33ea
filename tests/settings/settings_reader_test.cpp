// Reading settings records: field rules, limits, capacities, and the lookups.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/tables.h"
#include "test_support.h"

namespace {

using namespace dxftzp;

struct LineCase {
    const char* line;
    char kind;
    int fieldsRead;
    uint32_t numbers[3];
    const char* name;
};

TEST(SettingsLine, FieldRules) {
    const LineCase cases[] = {
        {"E 005 007 012 WAND\n", 'E', 4, {5, 7, 12}, "WAND"},
        {"E 5 7 12 WAND\n", 'E', 4, {5, 7, 12}, "WAND"},
        {"E5 7 12WAND\n", 'E', 4, {5, 7, 12}, "WAND"},
        {"E 1000 WAND\n", 'E', 2, {100, 0, 0}, ""},  // 3 characters, then 0
        {"E\n", 'E', 0, {0, 0, 0}, ""},
        {"E 001 002\n", 'E', 2, {1, 2, 0}, ""},
        {"E 001 002 003\n", 'E', 3, {1, 2, 3}, ""},      // no name: it keeps the old one
        {"E -5 1 1 X\n", 'E', 4, {0u - 5u, 1, 1}, "X"},  // negative wraps
        {"E +12 1 1 X\n", 'E', 4, {12, 1, 1}, "X"},      // the sign counts in the width
        {"E +123 1 X\n", 'E', 4, {12, 3, 1}, "X"},
        {"E 1 1 1 View Port \t\r\n", 'E', 4, {1, 1, 1}, "View Port"},
        {"Ebene 1 1 1 X\n", 'E', 0, {0, 0, 0}, ""},  // a layer record that stops at once
        {"L 002 DASHED\n", 'L', 2, {2, 0, 0}, "DASHED"},
        {"B 010 TUER\n", 'B', 2, {10, 0, 0}, "TUER"},
        {"A PLATTE\n", 'A', 1, {0, 0, 0}, "PLATTE"},
        {"A  block 12 \t\r\n", 'A', 1, {0, 0, 0}, "block 12"},  // the whole rest of the line
        {"A 010 TUER\n", 'A', 1, {0, 0, 0}, "010 TUER"},        // no number: digits are the name
        {"APLATTE\n", 'A', 1, {0, 0, 0}, "PLATTE"},             // the name may follow directly
        {"A\n", 'A', 0, {0, 0, 0}, ""},
        {"P 005\n", 'P', 1, {5, 0, 0}, ""},
        {"P\n", 'P', 0, {0, 0, 0}, ""},
        {"e 1 1 1 X\n", 0, 0, {0, 0, 0}, ""},  // lower case: a comment
        {"* E 1 1 1 X\n", 0, 0, {0, 0, 0}, ""},
        {"\n", 0, 0, {0, 0, 0}, ""},
    };
    for (const LineCase& c : cases) {
        SettingsRecord r = parseSettingsLine(c.line);
        EXPECT_EQ(r.kind, c.kind) << c.line;
        EXPECT_EQ(r.fieldsRead, c.fieldsRead) << c.line;
        for (int i = 0; i < r.fieldsRead && i < 3; ++i)
            EXPECT_EQ(r.numbers[i], c.numbers[i]) << c.line;
        EXPECT_EQ(std::string(r.name), c.name) << c.line;
    }
}

struct ReadOutcome {
    int exitCode = -1;  // -1: no message
    std::string console;
    std::unique_ptr<MappingTables> tables = std::make_unique<MappingTables>();
    std::unique_ptr<IncompleteLines> incomplete = std::make_unique<IncompleteLines>();
};

ReadOutcome readSettings(const std::string& bytes) {
    ReadOutcome out;
    resetTables(*out.tables);
    std::FILE* in = testing_support::streamOf(bytes);
    std::FILE* console = std::tmpfile();
    Console c{console, false};
    auto reader = std::make_unique<TextReader>();
    startReading(*reader, in);
    try {
        readSettingsFile(*reader, *out.tables, kVersionLimits[0], 0, c, out.incomplete.get());
    } catch (const RunExit& e) {
        out.exitCode = e.code;
    }
    std::rewind(console);
    char buffer[256];
    std::size_t n = std::fread(buffer, 1, sizeof buffer, console);
    out.console.assign(buffer, n);
    std::fclose(console);
    std::fclose(in);
    return out;
}

TEST(SettingsFile, RecordsFillTheTablesInOrder) {
    ReadOutcome r = readSettings(
        "* comment\r\nE 001 002 003 WAND\r\nL 004 STRICH\r\nE\r\nB 005 TUER\r\nP 006\r\nP 007\r\n"
        "E 002 001 001 AVERYLONGLAYERNAMEOFMORETHAN31CHARACTERS\r\nE 003 001 001 WAND");
    EXPECT_EQ(r.exitCode, -1);
    const MappingTables& t = *r.tables;
    ASSERT_EQ(t.layerCount, 4u);
    EXPECT_STREQ(t.layerTable[0].name, "WAND");
    EXPECT_EQ(t.layerTable[0].level, 1u);
    EXPECT_EQ(t.layerTable[0].lineType, 2u);
    EXPECT_EQ(t.layerTable[0].colour, 3u);
    EXPECT_STREQ(t.layerTable[1].name, "");  // the bare E still occupies an entry
    EXPECT_STREQ(t.layerTable[2].name, "AVERYLONGLAYERNAMEOFMORETHAN31C");
    EXPECT_STREQ(t.layerTable[3].name, "WAND");  // last line without line end
    ASSERT_EQ(t.lineTypeCount, 1u);
    EXPECT_EQ(t.lineTypeTable[0].lineType, 4u);
    ASSERT_EQ(t.blockCount, 1u);
    EXPECT_EQ(t.blockTable[0].pointType, 5u);
    EXPECT_EQ(t.pointTypeForPoints, 7u);  // a later P overrides
}

// `first` records of one kind, then `second` of another, each with a name of its own.
std::string blocks(int first, char firstKind, int second, char secondKind) {
    std::string s;
    for (int i = 0; i < first + second; ++i) {
        char kind = i < first ? firstKind : secondKind;
        s += kind == 'B' ? "B 001 N" : "A N";
        s += std::to_string(i) + "\n";
    }
    return s;
}

struct LimitCase {
    const char* settings;
    int exitCode;
    const char* console;
};

TEST(SettingsFile, LimitsAndCapacities) {
    const std::string manyLayers = [] {
        std::string s;
        for (int i = 0; i < 257; ++i) s += "E 001 001 001 L" + std::to_string(i) + "\n";
        return s;
    }();
    const std::string blocksThenOneA = blocks(199, 'B', 2, 'A'),
                      geometryThenB = blocks(150, 'A', 51, 'B'),
                      fullBlockTable = blocks(100, 'A', 100, 'B');
    const LimitCase cases[] = {
        {"E 099 099 099 X\nB 099 Y\nP 099\n", -1, ""},
        {"*\n*\n*\n*\n*\n*\nE 100 001 001 X\n", 4,
         "Fehler in Zeile 7, Maximale Ebenenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"E 001 100 001 X\n", 4,
         "Fehler in Zeile 1, Maximale Linienartenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"E 001 001 100 X\n", 4,
         "Fehler in Zeile 1, Maximale Farbenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"E 100 001 100 X\n", 4,
         "Fehler in Zeile 1, Maximale Ebenenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"L 100 X\n", 4,
         "Fehler in Zeile 1, Maximale Linienartenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"B 100 X\n", 4,
         "Fehler in Zeile 1, Maximale Punktartenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"P 500\n", 4,
         "Fehler in Zeile 1, Maximale Punktartenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"E -1 001 001 X\n", 4,
         "Fehler in Zeile 1, Maximale Ebenenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {manyLayers.c_str(), 9, "Zu viele Layer, maximal 256!\n"},
        // B and A records share the 200 entries of the block table, in either order.
        {blocksThenOneA.c_str(), 9,
         "Zu viele Bl\xF6"
         "cke, maximal 200!\n"},
        {geometryThenB.c_str(), 9,
         "Zu viele Bl\xF6"
         "cke, maximal 200!\n"},
        {fullBlockTable.c_str(), -1, ""},
    };
    for (const LimitCase& c : cases) {
        ReadOutcome r = readSettings(c.settings);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.settings;
        EXPECT_EQ(r.console, c.console) << c.settings;
    }
}

TEST(SettingsFile, LinesThatSayLessThanARecordAreNamed) {
    struct Case {
        const char* line;
        bool named;
    };
    const Case cases[] = {
        {"E OO1 001 007 0", true},     // letters O for zeros
        {"e 001 001 007 WAND", true},  // a record in lower case is a comment to the reader
        {"E 1.5 1 1 X", true},
        {"E 001,001,007 0", true},
        {"E 001 001 007", true},  // no name
        {"E 001 001 007 \t ", true},
        {"Ebene 1 1 1 X", true},  // an E record that stops at once
        {"L 001", true},
        {"L DASHED", true},
        {"B 005", true},
        {"P", true},  // a P record without its number
        {"P x", true},
        {"A", true},
        {"l 001 DASHED", true},
        {"b 000 TUER", true},
        {"p 5", true},
        {"E 001 001 007 WAND", false},
        {"E5 7 12WAND", false},
        {"L 1 View Port", false},
        {"P 5 and a remark", false},  // the rest of a P record is not read
        {"A X", false},
        {"a X", false},  // lower case a: any comment could begin so
        {"* E 001", false},
        {"", false},
        {"ebene 1", false},  // comments
        {"e.g. 5", false},
        {"   E 001 001 001 X", false},
    };
    std::string file;
    std::vector<std::string> named;
    int number = 0;
    for (const Case& c : cases) {
        file += std::string(c.line) + (++number % 2 == 0 ? "\r\n" : "\n");
        if (c.named) named.push_back("line " + std::to_string(number) + ": " + c.line);
    }
    ReadOutcome r = readSettings(file);
    ASSERT_EQ(r.exitCode, -1);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < r.incomplete->kept; ++i) {
        const IncompleteLine& l = r.incomplete->lines[i];
        got.push_back("line " + std::to_string(l.number) + ": " + std::string(l.text, l.length));
    }
    EXPECT_EQ(got, named);
    EXPECT_EQ(r.incomplete->others, 0u);
    // The reading is that of the Parts: the incomplete records still fill their entries.
    EXPECT_EQ(r.tables->layerCount, 8u);
    EXPECT_EQ(r.tables->pointTypeForPoints, 5u);

    // At most 20 lines kept; the rest counted, a long line as its first 254 characters.
    const std::string longRecord = "L" + std::string(300, ' ') + "001 DASHED";
    std::string many = longRecord + "\n";
    for (int i = 0; i < 24; ++i) many += "L\n";
    r = readSettings(many);
    ASSERT_EQ(r.incomplete->kept, 20u);
    EXPECT_EQ(std::string(r.incomplete->lines[0].text, r.incomplete->lines[0].length),
              longRecord.substr(0, 254));
    EXPECT_EQ(r.incomplete->lines[19].number, 20);
    EXPECT_EQ(r.incomplete->others, 5u);
}

TEST(SettingsFile, LongLinesCountOnce) {
    // A comment of 300 characters is one line: the record after it is line 2.
    ReadOutcome r = readSettings("*" + std::string(299, 'E') + "\nE 100 1 1 X\n");
    EXPECT_EQ(r.console,
              "Fehler in Zeile 2, Maximale Ebenenanzahl f\xFCr TZP-Format 0 \xFC"
              "berschritten!");
}

struct LookupCase {
    const char* line;
    int32_t index;
};

TEST(SettingsFile, GeometryRecordsStandApartFromTheBlockLookups) {
    // The block lookups answer as without the A records; the A lookup has the same rule.
    ReadOutcome with = readSettings("A TUERBLATT\nB 005 TUER\nA Wand hoch\nB 006 BAUM\nA TUER\n");
    ReadOutcome without = readSettings("B 005 TUER\nB 006 BAUM\n");
    ASSERT_EQ(with.exitCode, -1);
    ASSERT_EQ(with.tables->geometryCount, 3u);
    EXPECT_STREQ(with.tables->geometryTable[1].name, "Wand hoch");
    const LookupCase geometry[] = {
        {"TUER\n", 2},      {"TUERB\n", 0}, {"TUERBLATT\n", 0},
        {"Wand hoch\n", 1}, {"Wand\n", 1},  {"BAUM\n", -1},
    };
    for (const LookupCase& c : geometry) {
        EXPECT_EQ(findGeometryBlockIndex(*with.tables, c.line), c.index) << c.line;
        EXPECT_EQ(findBlockPointType(*with.tables, c.line),
                  findBlockPointType(*without.tables, c.line))
            << c.line;
    }
}

TEST(Lookups, ExactNameFirstThenPrefixRule) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    const char* names[] = {"WANDFLIESE", "WAND", "FENSTER", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"};
    for (const char* n : names) {
        setEntryName(t->layerTable[t->layerCount].name, n);
        t->layerTable[t->layerCount].level = t->layerCount + 1;
        ++t->layerCount;
    }
    const LookupCase cases[] = {
        {"WAND\n", 1},   // the entry of exactly this name, though a longer one comes first
        {"WANDF\n", 0},  // no entry of this name: the first that begins with it
        {"WANDFLIESE\n", 0},
        {"WAN\n", 0},
        {"WANDX", 1},     // no line end: the last character is not compared, WAND is left
        {"WANDE\n", -1},  // longer than every matching name
        {"FENSTER\n", 2},
        {"FENSTERX", 2},  // no line end: the last character is not compared
        {"\n", 0},        // only a line end: entry 0
        {"wand\n", -1},   // case counts
        {" WAND\n", -1},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n", 3},  // at most 31 characters compared
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(findLayerIndex(*t, c.line), c.index) << c.line;
        EXPECT_EQ(findIndexByName(c.line, t->layerTable, t->layerCount), c.index) << c.line;
        if (c.index >= 0) {
            EXPECT_EQ(t->layerTable[c.index].level, uint32_t(c.index) + 1) << c.line;
        }
    }
    t->layerCount = 0;
    EXPECT_EQ(findLayerIndex(*t, "\n"), -1) << "an empty table matches nothing";
}

}  // namespace
